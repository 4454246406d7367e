#include "discovery/ui/LinkCellDelegate.h"

#include <QMouseEvent>

namespace vx::discovery {

LinkCellDelegate::LinkCellDelegate(int linkTextRole, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_linkTextRole(linkTextRole)
{
}

void LinkCellDelegate::setListFont(const QFont& font)
{
    m_normalFont = font;
    m_linkFont = font;
    m_linkFont.setUnderline(true);
}

void LinkCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const bool link = !index.data(m_linkTextRole).toString().isEmpty();
    option->font = link ? m_linkFont : m_normalFont;
    const QColor colour = link ? QColor(0, 0, 255) : QColor(0, 0, 0);
    option->palette.setColor(QPalette::Text, colour);
    option->palette.setColor(QPalette::HighlightedText, link ? colour : option->palette.color(QPalette::HighlightedText));
}

bool LinkCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    if (mouse && (index.flags() & Qt::ItemIsUserCheckable) && m_busy && m_busy())
        return true; // the tick stays as it was while a command runs
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace vx::discovery

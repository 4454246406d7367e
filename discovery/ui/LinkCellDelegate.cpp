#include "discovery/ui/LinkCellDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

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
    // While a command runs only a click on the check box itself is consumed, so the tick
    // stays; a click on the cell's text still reaches the view and selects the row.
    if (mouse && (index.flags() & Qt::ItemIsUserCheckable) && m_busy && m_busy()
        && checkBoxRect(option, index).contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QRect LinkCellDelegate::checkBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The same hit test as the base class uses to toggle the box.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
}

} // namespace vx::discovery

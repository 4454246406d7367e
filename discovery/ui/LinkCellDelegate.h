#pragma once
// Draws link cells (non-empty link text) in blue with an underlined font, every other cell
// in black, and consumes clicks on a check box (only there) while the busy probe says a
// command runs.

#include <QFont>
#include <QStyledItemDelegate>

#include <functional>

namespace vx::discovery {

class LinkCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    LinkCellDelegate(int linkTextRole, QObject* parent);
    void setBusyProbe(std::function<bool()> busy) { m_busy = std::move(busy); }
    void setListFont(const QFont& font);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QRect checkBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    int m_linkTextRole;
    QFont m_normalFont;
    QFont m_linkFont;
    std::function<bool()> m_busy;
};

} // namespace vx::discovery

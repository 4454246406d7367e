/*
 * Shows the editor's pages as a two-level tree of group items with page items under them, every
 * item carrying a check box. Each item stores in its data roles whether it is a page and its page
 * number. The constructor keeps pointers to all items by group and by page number. Mouse clicks on
 * a box and the space bar both toggle an item, copy its state to everything below it, and
 * recompute the ancestors. Only the mouse path emits pageTicked.
 */
#include "config/editor/CMutiTreeCtrl.h"

#include "resources/StringTables.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace vx::config::editor {
namespace {

// Item record: whether the item stands for a page, and the page number.
constexpr int kIsPageRole = Qt::UserRole;
constexpr int kPageNumberRole = Qt::UserRole + 1;

// The delegate keeps the style's width but forces every row to kItemHeight, which matches
// setUniformRowHeights.
class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), CMutiTreeCtrl::kItemHeight};
    }
};

// Group items are created with isPage false and number -1. Every item starts with an explicit
// unchecked state, which makes its check box appear.
QTreeWidgetItem* NewItem(uint32_t captionId, bool isPage, int number)
{
    auto* item = new QTreeWidgetItem(QStringList{res::LoadText(captionId)});
    // Not user-checkable: the tree decides what a click on the box does.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(0, kIsPageRole, isPage);
    item->setData(0, kPageNumberRole, number);
    CMutiTreeCtrl::setTicked(item, false);
    return item;
}

} // namespace

CMutiTreeCtrl::CMutiTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QString::number(ControlId));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setItemDelegate(new FixedHeightDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (const GroupInfo& group : Groups()) {
        QTreeWidgetItem* groupItem = NewItem(group.captionId, false, -1);
        addTopLevelItem(groupItem);
        // Both arrays are indexed directly: m_groups by the group's enum value and m_pages by page
        // number. The range firstPage to lastPage is inclusive.
        m_groups[static_cast<int>(group.group)] = groupItem;
        for (int page = group.firstPage; page <= group.lastPage; ++page) {
            m_pages[page] = NewItem(PageOf(page).captionId, true, page);
            groupItem->addChild(m_pages[page]);
        }
    }
    expandAll();
    // Selecting a group item emits nothing. A null current item, as when the tree is cleared, is
    // ignored.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && isPageItem(current))
            emit pageSelected(pageNumberOf(current));
    });
}

// A page number outside 0 to kPageCount-1 gives nullptr.
QTreeWidgetItem* CMutiTreeCtrl::pageItem(int page) const { return page >= 0 && page < kPageCount ? m_pages[page] : nullptr; }
QTreeWidgetItem* CMutiTreeCtrl::groupItem(PageGroup group) const { return m_groups[static_cast<int>(group)]; }

bool CMutiTreeCtrl::isPageItem(const QTreeWidgetItem* item) { return item->data(0, kIsPageRole).toBool(); }
int CMutiTreeCtrl::pageNumberOf(const QTreeWidgetItem* item) { return item->data(0, kPageNumberRole).toInt(); }
bool CMutiTreeCtrl::isTicked(const QTreeWidgetItem* item) { return item->checkState(0) == Qt::Checked; }
void CMutiTreeCtrl::setTicked(QTreeWidgetItem* item, bool ticked) { item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked); }

// The item's row rectangle is given a style option that claims a check indicator and text. The
// style is then asked where it would draw the indicator, so the hit test matches the painting.
QRect CMutiTreeCtrl::checkBoxRect(const QTreeWidgetItem* item) const
{
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.index = index;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

// Right and middle clicks, clicks on empty space and clicks beside the box all go to the base
// class for selection and expansion.
void CMutiTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr;
    if (!item || !checkBoxRect(item).contains(event->position().toPoint())) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // The order matters: the clicked item is toggled and reported first, then its descendants are
    // reported, and the ancestors are fixed last, from the final child states.
    setCurrentItem(item);
    const bool state = !isTicked(item);
    setTicked(item, state);
    if (isPageItem(item))
        emit pageTicked(pageNumberOf(item), state);
    copyDown(item, state, true);
    fixAncestors(item);
    event->accept();
}

void CMutiTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed here, so it never reaches the tree's parent.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && currentItem()) {
        QTreeWidgetItem* item = currentItem();
        const bool state = !isTicked(item);
        setTicked(item, state);
        // No pageTicked signal is emitted, not even for a page item toggled itself.
        copyDown(item, state, false);
        fixAncestors(item);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// The walk is depth first. A group's pages are set and reported in child order.
void CMutiTreeCtrl::copyDown(QTreeWidgetItem* item, bool state, bool notifyPages)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        setTicked(child, state);
        if (notifyPages && isPageItem(child))
            emit pageTicked(pageNumberOf(child), state);
        copyDown(child, state, notifyPages);
    }
}

// A parent becomes ticked only when every child is ticked, and the check stops at the first
// unticked child. Worked example: with two of three pages ticked, ticking the third ticks the
// group, and clearing any page clears it.
void CMutiTreeCtrl::fixAncestors(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
        bool all = true;
        for (int i = 0; i < parent->childCount() && all; ++i)
            all = isTicked(parent->child(i));
        setTicked(parent, all);
    }
}

} // namespace vx::config::editor

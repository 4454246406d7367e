#pragma once
// The editor's navigation tree: five expanded groups with the pages as children, a check box
// on every item, items 29 pixels high. Ticking has two paths:
// - a left click on an item's check box selects the item, toggles it, tells the page (when it
//   is a page item) and every page below it, copies the state down and fixes the ancestors
//   (ticked when all their children are ticked);
// - the space bar toggles the selected item and copies the state down and up the same way,
//   but tells no page: the apply flags stay until the marks are refreshed from them.

#include "config/editor/EditorPages.h"

#include <QTreeWidget>

namespace vx::config::editor {

class CMutiTreeCtrl final : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int ControlId = 1074;
    static constexpr int kItemHeight = 29;

    explicit CMutiTreeCtrl(QWidget* parent = nullptr);

    QTreeWidgetItem* pageItem(int page) const;
    QTreeWidgetItem* groupItem(PageGroup group) const;
    static bool isPageItem(const QTreeWidgetItem* item);
    static int pageNumberOf(const QTreeWidgetItem* item);
    static bool isTicked(const QTreeWidgetItem* item);
    static void setTicked(QTreeWidgetItem* item, bool ticked);
    // Where an item's check box lies (viewport coordinates).
    QRect checkBoxRect(const QTreeWidgetItem* item) const;

signals:
    // A page item was ticked or cleared with the mouse (directly or through its group).
    void pageTicked(int page, bool state);
    // A page item became the selected item.
    void pageSelected(int page);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void copyDown(QTreeWidgetItem* item, bool state, bool notifyPages);
    void fixAncestors(QTreeWidgetItem* item);

    QTreeWidgetItem* m_groups[kGroupCount] = {};
    QTreeWidgetItem* m_pages[kPageCount] = {};
};

} // namespace vx::config::editor

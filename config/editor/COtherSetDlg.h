#pragma once
// The configuration editor "其它设置" (template 132): the tree dialog at the left edge and the
// 21 pages to its right, all created with the editor, which the main window creates hidden
// at start-up. Opening and closing only show and hide it; the pages write into the settings
// block on every edit, so the block is the editor's only state besides the current page.

#include "config/editor/CConfigPage.h"
#include "config/editor/EditorPages.h"

#include <QDialog>

#include <array>

namespace vx::config::editor {

class CMutiTreeCtrl;
class COtherSetTreeDlg;

class COtherSetDlg final : public QDialog, private PageHost {
    Q_OBJECT
public:
    static constexpr int ResourceId = 132;
    // The pages start this far from the editor's left edge; the tree dialog fills the rest.
    static constexpr int kPageLeft = 200;
    // Nominal delay between opening and refreshing the tree's marks from the apply flags.
    static constexpr int kRefreshDelayMs = 500;

    COtherSetDlg(settings::SettingsFile& file, platform::UserPrompts& prompts, QWidget* parent = nullptr);

    // "配置其他参数": shows the editor centred over its parent; the tree's marks are refreshed
    // from the apply flags 500 ms later.
    void OpenEditor();
    // Hides every page, then shows page `page` (ignored outside 0..20).
    void ShowPage(int page);
    // Ticks or clears the page's apply check box and runs its apply handler.
    void SetPageApply(int page, bool state);
    // Every page from its record, in page order.
    void ReloadPages();
    // Page marks from the apply flags; a group whose pages are all ticked is ticked (a group
    // is never cleared here).
    void RefreshTreeChecks();

    CConfigPage* page(int number) const;
    int currentPage() const { return m_currentPage; }
    COtherSetTreeDlg* treeDialog() const { return m_treeDialog; }
    CMutiTreeCtrl* tree() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void pageApplyChanged(int page, bool state) override;
    void onPageSelected(int page);

    settings::SettingsFile& m_file;
    COtherSetTreeDlg* m_treeDialog;
    std::array<CConfigPage*, kPageCount> m_pages{};
    int m_currentPage = 0;
};

} // namespace vx::config::editor

/*
 * Hosts the configuration editor: the tree dialog on the left, and every page created once in the
 * constructor and stacked at kPageLeft, with one shown at a time. The tree's pageSelected signal
 * records the current page and shows it through a queued call. The tree dialog's
 * pageApplyRequested signal reaches SetPageApply. pageApplyChanged, the PageHost callback, ticks
 * the page's item and, for pages that update their group, the group's item. RefreshTreeChecks
 * reads the apply flags from the file's settings block a delay after the editor opens.
 */
#include "config/editor/COtherSetDlg.h"

#include "config/editor/CMutiTreeCtrl.h"
#include "config/editor/COtherSetTreeDlg.h"
#include "config/editor/PageFactory.h"
#include "platform/Clock.h"
#include "resources/DialogTemplate.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

namespace vx::config::editor {

COtherSetDlg::COtherSetDlg(settings::SettingsFile& file, platform::UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), m_file(file), m_treeDialog(new COtherSetTreeDlg(this))
{
    setFont(res::DialogFont());
    setWindowTitle(res::LoadText(ids::EditorTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Every page gets the same file and prompts and the editor itself, which implements PageHost.
    const PageContext context{file, prompts, this};
    for (int number = 0; number < kPageCount; ++number) {
        m_pages[number] = CreatePage(number, context, this);
        m_pages[number]->move(kPageLeft, 0);
        // Only page 0 starts visible, matching the tree item selected at the end of the
        // constructor.
        m_pages[number]->setVisible(number == 0);
    }
    // Page 0 alone sets the editor's size: kPageLeft plus its width across, and its height.
    const QSize pageSize = m_pages[0]->size();
    m_treeDialog->setGeometry(0, 0, kPageLeft, pageSize.height());
    setFixedSize(kPageLeft + pageSize.width(), pageSize.height());

    connect(m_treeDialog, &COtherSetTreeDlg::pageApplyRequested, this, &COtherSetDlg::SetPageApply);
    connect(tree(), &CMutiTreeCtrl::pageSelected, this, &COtherSetDlg::onPageSelected);
    // The selection is made after both connects, so any pageSelected it raises is handled.
    tree()->setCurrentItem(tree()->pageItem(0));
}

CMutiTreeCtrl* COtherSetDlg::tree() const { return m_treeDialog->tree(); }

CConfigPage* COtherSetDlg::page(int number) const
{
    // A number outside 0..kPageCount-1 gives nullptr, which SetPageApply treats as nothing to do.
    return number >= 0 && number < kPageCount ? m_pages[number] : nullptr;
}

void COtherSetDlg::OpenEditor()
{
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // The delay is scaled by ScaledIntervalMs before use, and the refresh runs once per opening.
    QTimer::singleShot(platform::ScaledIntervalMs(kRefreshDelayMs), this, &COtherSetDlg::RefreshTreeChecks);
}

void COtherSetDlg::ShowPage(int number)
{
    if (number < 0 || number >= kPageCount)
        return;
    // All pages are hidden first, so one page is visible after the call.
    for (CConfigPage* each : m_pages)
        each->hide();
    m_pages[number]->show();
}

void COtherSetDlg::SetPageApply(int number, bool state)
{
    if (CConfigPage* target = page(number))
        target->setApply(state);
}

void COtherSetDlg::ReloadPages()
{
    for (CConfigPage* each : m_pages)
        each->reload();
}

void COtherSetDlg::RefreshTreeChecks()
{
    settings::ConfigSettings& block = m_file.settings();
    for (int number = 0; number < kPageCount; ++number)
        CMutiTreeCtrl::setTicked(tree()->pageItem(number), ApplyFlag(block, number) != 0);
    for (const GroupInfo& group : Groups()) {
        bool all = true;
        // The loop stops at the first page whose flag is 0; for a group of pages 3..5 with flags
        // 1, 0, 1 it stops at page 4, and the group's tick is left as it was.
        for (int number = group.firstPage; number <= group.lastPage && all; ++number)
            all = ApplyFlag(block, number) != 0;
        if (all)
            CMutiTreeCtrl::setTicked(tree()->groupItem(group.group), true);
    }
}

// A page's apply handler: its own item, then its group by the group's rule (the GB28181 page
// touches only its own item).
void COtherSetDlg::pageApplyChanged(int number, bool state)
{
    CMutiTreeCtrl::setTicked(tree()->pageItem(number), state);
    const PageInfo& info = PageOf(number);
    if (!info.updatesGroup)
        return;
    const GroupInfo& group = GroupOf(info.group);
    bool all = true;
    // Unlike RefreshTreeChecks, this checks only up to lastRulePage, not lastPage, and it can
    // clear the group's tick as well as set it.
    for (int each = group.firstPage; each <= group.lastRulePage && all; ++each)
        all = ApplyFlag(m_file.settings(), each) != 0;
    CMutiTreeCtrl::setTicked(tree()->groupItem(group.group), all);
}

// The tree's selection: the page is remembered at once and shown through a posted call, so
// the tree's own notification completes first.
void COtherSetDlg::onPageSelected(int number)
{
    if (number < 0 || number >= kPageCount)
        return;
    m_currentPage = number;
    QMetaObject::invokeMethod(this, [this, number] { ShowPage(number); }, Qt::QueuedConnection);
}

void COtherSetDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the editor, and Enter presses no button of a page.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void COtherSetDlg::closeEvent(QCloseEvent* event)
{
    // The close box only hides the editor; the pages keep their values.
    hide();
    event->accept();
}

} // namespace vx::config::editor

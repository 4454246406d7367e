// The editor's tree, apply flags and frame against real widgets (offscreen).
#include "EditorFixture.h"

#include "config/editor/COtherSetTreeDlg.h"
#include "config/editor/EditorPages.h"

#include <QCheckBox>
#include <QKeyEvent>

using namespace vx;
using namespace vx::test;
using config::editor::ApplyFlag;
using config::editor::PageGroup;

namespace {

// Drives the editor through its real tree and page widgets and checks that three things stay in
// step: each page's apply flag in the settings block, the page's tree item mark, and the page's
// own apply check box. A group item is ticked when its member pages are, except that the Network
// group is decided by pages 0 to 6 alone, while page 7 changes only its own item. Space-bar ticks
// move marks only, and RefreshTreeChecks rebuilds the marks from the flags, ticking complete
// groups and leaving a ticked group ticked. Page selection, Escape, closing and the layout
// constants are checked too.
TEST_F(EditorTest, TickingTheNetworkGroupTicksPagesZeroToSevenAndSetsTheirApplyFlags)
{
    openEditor();
    // One click on the group's box fans out to pages 0 to 7, setting each flag, item mark and page
    // box together.
    clickTreeBox(groupItem(PageGroup::Network));
    for (int number = 0; number <= 7; ++number) {
        EXPECT_EQ(ApplyFlag(block(), number), 1) << "page " << number;
        EXPECT_TRUE(ticked(tree().pageItem(number))) << "page " << number;
        EXPECT_TRUE(page(number).applyBox()->isChecked()) << "page " << number;
    }
    EXPECT_TRUE(ticked(groupItem(PageGroup::Network)));
    // Every page from 8 up to kPageCount - 1 lies outside the group, so its flag stays 0.
    for (int number = 8; number < config::editor::kPageCount; ++number)
        EXPECT_EQ(ApplyFlag(block(), number), 0) << "page " << number;

    // Clearing the group clears the eight flags again.
    clickTreeBox(groupItem(PageGroup::Network));
    for (int number = 0; number <= 7; ++number)
        EXPECT_EQ(ApplyFlag(block(), number), 0) << "page " << number;
}

TEST_F(EditorTest, ClearingOnePageOfATickedGroupClearsTheGroup)
{
    openEditor();
    // Through the tree.
    clickTreeBox(groupItem(PageGroup::System));
    ASSERT_TRUE(ticked(groupItem(PageGroup::System)));
    // Page 18 belongs to System: clearing it clears the group mark, but sibling page 17 keeps its
    // flag at 1.
    clickTreeBox(tree().pageItem(18));
    EXPECT_EQ(ApplyFlag(block(), 18), 0);
    EXPECT_FALSE(ticked(groupItem(PageGroup::System)));
    EXPECT_EQ(ApplyFlag(block(), 17), 1);
    // Through a page's apply check box.
    clickTreeBox(groupItem(PageGroup::Media));
    ASSERT_TRUE(ticked(groupItem(PageGroup::Media)));
    // clickBox presses at (height/2, height/2), so the click lands on the square even when the
    // widget is wider than its text.
    clickBox(page(12).applyBox());
    EXPECT_EQ(ApplyFlag(block(), 12), 0);
    EXPECT_FALSE(ticked(tree().pageItem(12)));
    EXPECT_FALSE(ticked(groupItem(PageGroup::Media)));
    // Ticking it again completes the group.
    clickBox(page(12).applyBox());
    EXPECT_TRUE(ticked(groupItem(PageGroup::Media)));
}

TEST_F(EditorTest, TheGb28181PageUpdatesOnlyItsOwnItem)
{
    openEditor();
    // Only pages 0 to 6 are ticked here, and page 7 stays at 0, to show that page 7 plays no part
    // in the group mark.
    for (int number = 0; number <= 6; ++number)
        clickBox(page(number).applyBox());
    // Pages 0-6 decide the group, whatever page 7 holds.
    EXPECT_TRUE(ticked(groupItem(PageGroup::Network)));
    EXPECT_EQ(ApplyFlag(block(), 7), 0);

    clickBox(page(7).applyBox());
    EXPECT_EQ(ApplyFlag(block(), 7), 1);
    EXPECT_TRUE(ticked(tree().pageItem(7)));
    EXPECT_TRUE(ticked(groupItem(PageGroup::Network)));
    // Clearing page 7 again clears only its item; the group stays ticked because pages 0 to 6
    // still are.
    clickBox(page(7).applyBox());
    EXPECT_FALSE(ticked(tree().pageItem(7)));
    EXPECT_TRUE(ticked(groupItem(PageGroup::Network)));

    // One of pages 0-6 cleared clears it.
    clickBox(page(4).applyBox());
    EXPECT_FALSE(ticked(groupItem(PageGroup::Network)));
}

TEST_F(EditorTest, OneGroupPagesAndTheSystemRuleFollowTheirApplyFlags)
{
    openEditor();
    // SetPageApply sets a flag without any click. Pages 20 and 15 each tick their group on their
    // own, while System needs all of pages 16 to 19.
    editor->SetPageApply(20, true);
    EXPECT_TRUE(ticked(groupItem(PageGroup::Hardware)));
    editor->SetPageApply(15, true);
    EXPECT_TRUE(ticked(groupItem(PageGroup::Alarm)));
    for (int number : {16, 17, 18})
        editor->SetPageApply(number, true);
    EXPECT_FALSE(ticked(groupItem(PageGroup::System)));
    editor->SetPageApply(19, true);
    EXPECT_TRUE(ticked(groupItem(PageGroup::System)));
    EXPECT_TRUE(page(19).applyBox()->isChecked());
    // Page 20's flag is block().hardware.apply, and it drops to 0 along with the group mark.
    editor->SetPageApply(20, false);
    EXPECT_FALSE(ticked(groupItem(PageGroup::Hardware)));
    EXPECT_EQ(block().hardware.apply, 0);
}

TEST_F(EditorTest, SpaceBarTickingChangesNoApplyFlagUntilTheMarksAreRefreshed)
{
    openEditor();
    editor->SetPageApply(9, true);
    tree().setCurrentItem(groupItem(PageGroup::Media));
    tree().setFocus();
    // Space on the Media group ticks items 8 to 14 but writes no flag, so only page 9, which was
    // set beforehand, holds 1.
    QTest::keyClick(&tree(), Qt::Key_Space);
    for (int number = 8; number <= 14; ++number) {
        EXPECT_TRUE(ticked(tree().pageItem(number))) << "page " << number;
        EXPECT_EQ(ApplyFlag(block(), number), number == 9 ? 1 : 0) << "page " << number;
    }
    // A page item: the mark goes down (none) and up (the group is not complete).
    tree().setCurrentItem(tree().pageItem(16));
    QTest::keyClick(&tree(), Qt::Key_Space);
    EXPECT_TRUE(ticked(tree().pageItem(16)));
    EXPECT_EQ(block().account.apply, 0);

    // Rebuilding from the flags leaves only page 9 ticked in Media and clears page 16, whose flag
    // (account.apply) is still 0.
    editor->RefreshTreeChecks();
    for (int number = 8; number <= 14; ++number)
        EXPECT_EQ(ticked(tree().pageItem(number)), number == 9) << "page " << number;
    EXPECT_FALSE(ticked(tree().pageItem(16)));
}

TEST_F(EditorTest, RefreshTicksCompleteGroupsButNeverClearsAGroup)
{
    openEditor();
    // The flags are written straight into the block rather than through the editor, so only the
    // refresh can raise the marks.
    for (int number = 16; number <= 19; ++number)
        ApplyFlag(block(), number) = 1;
    block().lan.apply = 1;
    // Media is ticked by hand with no flags behind it, and the refresh leaves it ticked.
    CMutiTreeCtrl::setTicked(groupItem(PageGroup::Media), true);
    editor->RefreshTreeChecks();
    EXPECT_TRUE(ticked(groupItem(PageGroup::System)));
    EXPECT_TRUE(ticked(tree().pageItem(0)));
    // Page 0's flag (lan.apply) ticks its own item but not the Network group.
    EXPECT_FALSE(ticked(groupItem(PageGroup::Network)));
    EXPECT_TRUE(ticked(groupItem(PageGroup::Media)));
}

TEST_F(EditorTest, OpeningRefreshesTheMarksFromTheApplyFlagsAfterItsDelay)
{
    // Built without openEditor, so the editor starts hidden and no refresh has run yet.
    editor = std::make_unique<COtherSetDlg>(*file, prompts);
    EXPECT_FALSE(editor->isVisible());
    block().clock.apply = 1;
    editor->OpenEditor();
    EXPECT_TRUE(editor->isVisible());
    // Page 17's mark (clock.apply) appears only after a delay, so the event loop runs until it
    // shows, bounded by waitFor's limit.
    EXPECT_TRUE(waitFor([&] { return ticked(tree().pageItem(17)); }));
}

TEST_F(EditorTest, SelectingAPageItemShowsThatPageOnlyAndGroupItemsChangeNothing)
{
    openEditor();
    EXPECT_EQ(tree().currentItem(), tree().pageItem(0));
    EXPECT_TRUE(page(0).isVisible());

    clickTreeCaption(tree().pageItem(15));
    EXPECT_EQ(editor->currentPage(), 15);
    settle();
    for (int number = 0; number < config::editor::kPageCount; ++number)
        EXPECT_EQ(page(number).isVisible(), number == 15) << "page " << number;
    // Selecting an item never ticks it.
    EXPECT_EQ(block().motion.apply, 0);

    // Selecting a group item shows no page, so the current page stays 15.
    tree().setCurrentItem(groupItem(PageGroup::System));
    settle();
    EXPECT_EQ(editor->currentPage(), 15);
    EXPECT_TRUE(page(15).isVisible());

    editor->ShowPage(21);
    editor->ShowPage(-1);
    EXPECT_TRUE(page(15).isVisible());
}

TEST_F(EditorTest, EscapeLeavesTheEditorOpenAndTheCloseBoxOnlyHidesIt)
{
    openEditor();
    editor->ShowPage(17);
    settle();
    QWidget* edit = page(17).findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Escape goes to each layer in turn, from the innermost line edit out to the editor itself,
    // and none of them hides the editor.
    for (QWidget* target : {edit, static_cast<QWidget*>(&page(17)), static_cast<QWidget*>(&tree()),
                            static_cast<QWidget*>(editor->treeDialog()), static_cast<QWidget*>(editor.get())}) {
        QTest::keyClick(target, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(editor->isVisible()) << target->metaObject()->className();
    }
    // close() only hides the editor, so its pages keep their state and SetPageApply still works
    // while it is hidden.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    // The pages keep their values and the editor opens again.
    editor->SetPageApply(3, true);
    editor->OpenEditor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(page(3).applyBox()->isChecked());
}

TEST_F(EditorTest, TreeItemsAreTwentyNinePixelsHighAndAllGroupsExpanded)
{
    openEditor();
    // The height is read from the drawn row rectangle, so this checks the actual layout rather
    // than a stored number.
    EXPECT_EQ(tree().visualItemRect(tree().pageItem(5)).height(), CMutiTreeCtrl::kItemHeight);
    for (const auto& group : config::editor::Groups())
        EXPECT_TRUE(groupItem(group.group)->isExpanded());
    EXPECT_EQ(page(0).x(), COtherSetDlg::kPageLeft);
}

} // namespace

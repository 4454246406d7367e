// The motion page and its grid against real widgets (offscreen).
#include "EditorFixture.h"

#include "config/editor/CWarningMotionDlg.h"
#include "config/editor/WarningBlock.h"

#include <QCheckBox>

using namespace vx;
using namespace vx::test;
using config::editor::CWarningMotionDlg;
using config::editor::WarningBlock;

namespace {

// Fixture for the motion page: its helpers load a motion record into the editor, choose list
// entries, and click the grid at cell coordinates.
class MotionPageTest : public EditorTest {
protected:
    // Shows the motion page, settles, and casts it to CWarningMotionDlg to reach grid().
    CWarningMotionDlg& motionPage()
    {
        editor->ShowPage(CWarningMotionDlg::kPageNumber);
        settle();
        return *static_cast<CWarningMotionDlg*>(editor->page(CWarningMotionDlg::kPageNumber));
    }
    // The motion record with detection enabled and the given cells, loaded into the pages.
    CWarningMotionDlg& loadMotion(int gridSize, std::initializer_list<std::pair<int, uint8_t>> cells, int enable = 1)
    {
        // These fields are written before openEditor so the pages load them. ReloadPages then
        // repeats the load after the editor exists.
        block().motion.Enable = enable;
        block().motion.gridSize = gridSize;
        // Only the listed cells are written; every other cell keeps whatever the block already
        // held.
        for (auto [cell, state] : cells)
            block().motion.cells[cell] = state;
        openEditor();
        editor->ReloadPages();
        return motionPage();
    }
    void choose(int comboId, int index)
    {
        // The entry is chosen and then settle() runs, so the grid's new cell count is in place
        // before the next check.
        motionPage().control<QComboBox>(comboId)->setCurrentIndex(index);
        settle();
    }
    // A single left click at a point in the grid's own coordinates.
    void press(QPoint point) { QTest::mouseClick(motionPage().grid(), Qt::LeftButton, {}, point); }
    static QPoint centre(const WarningBlock::Cell& cell)
    {
        // The integer midpoint of a cell's outline; for example, left 1 and right 10 give x = 5.
        return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
};

TEST_F(MotionPageTest, OneByOneWithOneClickTogglesCellZeroAndSavingClearsTheRest)
{
    CWarningMotionDlg& page = loadMotion(0, {});
    // Every cell is set to 1 and the pages reloaded, so the one-cell grid starts active.
    std::fill(std::begin(block().motion.cells), std::end(block().motion.cells), uint8_t{1});
    editor->ReloadPages();
    // Grid entry 6 stores gridSize 6 and leaves a single cell.
    choose(CWarningMotionDlg::Grid, 6);
    ASSERT_EQ(block().motion.gridSize, 6);
    ASSERT_EQ(page.grid()->cellCount(), 1);

    // Clicking toggles only cells[0]. Cell 1 lies outside the 1×1 grid and keeps its 1 until a
    // save.
    press(centre(page.grid()->cell(0)));
    EXPECT_EQ(block().motion.cells[0], 0);
    EXPECT_FALSE(page.grid()->isActive(0));
    EXPECT_EQ(block().motion.cells[1], 1) << "cells outside the grid stay until saved";

    // The save clears cells 1 to kCellCapacity − 1, and the reread file must equal the block byte
    // for byte.
    QTest::mouseClick(page.saveButton(), Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存成功"));
    for (int cell = 1; cell < WarningBlock::kCellCapacity; ++cell)
        ASSERT_EQ(block().motion.cells[cell], 0) << "cell " << cell;
    settings::SettingsFile reread(root);
    ASSERT_EQ(reread.LoadSettings(), settings::kSettingsLoaded);
    EXPECT_EQ(bytesOf(reread.settings()), bytesOf(block()));
}

TEST_F(MotionPageTest, SwitchingFromTheLargestGridToTwoByTwoKeepsCellsZeroToThree)
{
    // gridSize 0 is the largest grid, with 396 cells. Cell 25 is set too but lies outside the 2×2
    // grid chosen next.
    CWarningMotionDlg& page = loadMotion(0, {{0, 1}, {1, 0}, {2, 1}, {3, 1}, {25, 1}});
    ASSERT_EQ(page.grid()->cellCount(), 396);
    // Entry 5 gives four cells, which keep the states of cells 0 to 3.
    choose(CWarningMotionDlg::Grid, 5);
    EXPECT_EQ(page.grid()->cellCount(), 4);
    const uint8_t expected[] = {1, 0, 1, 1};
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(block().motion.cells[cell], expected[cell]) << "cell " << cell;
        EXPECT_EQ(page.grid()->isActive(cell), expected[cell] == 1) << "cell " << cell;
    }
    // The four cells now cover the whole grid: the bottom-right quarter is cell 3.
    EXPECT_GT(page.grid()->cell(3).left, WarningBlock::kWidth / 2 - 2);
    EXPECT_GT(page.grid()->cell(3).top, WarningBlock::kHeight / 2 - 2);
}

TEST_F(MotionPageTest, OnlyAPressStrictlyInsideACellTogglesIt)
{
    // gridSize 5 gives the 2×2 grid, which has cells 0 to 3.
    CWarningMotionDlg& page = loadMotion(5, {});
    const WarningBlock::Cell first = page.grid()->cell(0);
    const int midY = (first.top + first.bottom) / 2;
    const int midX = (first.left + first.right) / 2;
    // On the four outline edges, in the gap between cells 0 and 1, right of every cell.
    for (QPoint point : {QPoint(first.left, midY), QPoint(first.right, midY), QPoint(midX, first.top),
                         QPoint(midX, first.bottom), QPoint(first.right + 1, midY),
                         QPoint(WarningBlock::kWidth - 1, midY)})
        press(point);
    // None of the presses on outlines, in gaps or past the last column may toggle any of the four
    // cells.
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(block().motion.cells[cell], 0) << "cell " << cell;
    // Just inside the corner toggles; a second press toggles back; no dragging.
    press({first.left + 1, first.top + 1});
    EXPECT_EQ(block().motion.cells[0], 1);
    // A press on cell 1 that is dragged to cell 3 toggles cell 1 only; cell 3 stays 0.
    QTest::mousePress(page.grid(), Qt::LeftButton, {}, centre(page.grid()->cell(1)));
    QTest::mouseMove(page.grid(), centre(page.grid()->cell(3)));
    QTest::mouseRelease(page.grid(), Qt::LeftButton, {}, centre(page.grid()->cell(3)));
    EXPECT_EQ(block().motion.cells[1], 1);
    EXPECT_EQ(block().motion.cells[3], 0);
}

TEST_F(MotionPageTest, CellsFollowTheLayoutFormula)
{
    CWarningMotionDlg& page = loadMotion(0, {});
    // 250 x 220 pixels in 22 x 18 cells: w = 11.3636..., h = 12.2222...
    const WarningBlock::Cell& topLeft = page.grid()->cell(0);
    // Cell 0 spans 1 to 10 across and 1 to 11 down. Column 21 starts at 1 + 21 × 11.36 ≈ 239.6,
    // which the grid shows as 239, and the last cell ends two pixels inside the 250 × 220 area.
    EXPECT_EQ((std::array{topLeft.left, topLeft.top, topLeft.right, topLeft.bottom}), (std::array{1, 1, 10, 11}));
    const WarningBlock::Cell& last = page.grid()->cell(395);  // row 17, column 21
    EXPECT_EQ((std::array{last.left, last.top, last.right, last.bottom}), (std::array{239, 208, 248, 218}));
    // Any other index is a 3 x 3 grid.
    block().motion.gridSize = 42;
    editor->ReloadPages();
    EXPECT_EQ(page.grid()->cellCount(), 9);
    EXPECT_EQ(page.control<QComboBox>(CWarningMotionDlg::Grid)->currentIndex(), -1);
    EXPECT_EQ(block().motion.gridSize, 42);
}

TEST_F(MotionPageTest, DisabledDetectionDisablesThePageAndTheGridIgnoresTheMouse)
{
    // With detection off, the grid, Sensitivity and the schedule boxes are disabled, while apply
    // and save stay enabled. A press on cell 0 changes nothing.
    CWarningMotionDlg& page = loadMotion(6, {}, 0);
    EXPECT_FALSE(page.grid()->isEnabled());
    EXPECT_FALSE(page.control<QWidget>(CWarningMotionDlg::Sensitivity)->isEnabled());
    EXPECT_FALSE(page.control<QWidget>(CWarningMotionDlg::ScheduleBox + 3)->isEnabled());
    EXPECT_TRUE(page.applyBox()->isEnabled());
    EXPECT_TRUE(page.saveButton()->isEnabled());
    press(centre(page.grid()->cell(0)));
    EXPECT_EQ(block().motion.cells[0], 0);

    // Enable entry 1 stores Enable 1 and re-enables the grid and the time controls, and clicks
    // toggle cells again.
    choose(CWarningMotionDlg::Enable, 1);
    EXPECT_EQ(block().motion.Enable, 1);
    EXPECT_TRUE(page.grid()->isEnabled());
    EXPECT_TRUE(page.control<QWidget>(CWarningMotionDlg::NightEnd)->isEnabled());
    press(centre(page.grid()->cell(0)));
    EXPECT_EQ(block().motion.cells[0], 1);
}

TEST_F(MotionPageTest, EveryDayAndTheWeekdaysExcludeEachOther)
{
    CWarningMotionDlg& page = loadMotion(3, {});
    // box(row) is the check box at ScheduleBox + row, and flag(row) reads the schedule entry that
    // ScheduleEntryOfRow maps that row to. Row 0 ("每天") stores at schedule[7], and rows 1 and 3
    // store at entries 0 and 2.
    auto box = [&](int row) { return page.control<QCheckBox>(CWarningMotionDlg::ScheduleBox + row); };
    auto flag = [&](int row) { return block().motion.schedule[CWarningMotionDlg::ScheduleEntryOfRow(row)].enable; };
    const int wednesday = 3;
    clickBox(box(1));  // Monday
    clickBox(box(wednesday));
    EXPECT_EQ(block().motion.schedule[0].enable, 1);
    EXPECT_EQ(block().motion.schedule[2].enable, 1);

    // Ticking "每天" sets entry 7 and unticks every weekday row, clearing each of their flags.
    clickBox(box(0));  // "每天"
    EXPECT_EQ(block().motion.schedule[7].enable, 1);
    for (int row = 1; row < CWarningMotionDlg::kScheduleRows; ++row) {
        EXPECT_FALSE(box(row)->isChecked()) << "row " << row;
        EXPECT_EQ(flag(row), 0) << "row " << row;
    }
    // Ticking a weekday again clears "每天" and sets only that day's flag.
    clickBox(box(wednesday));
    EXPECT_FALSE(box(0)->isChecked());
    EXPECT_EQ(block().motion.schedule[7].enable, 0);
    EXPECT_EQ(block().motion.schedule[2].enable, 1);
    // Unticking clears only its own flag.
    clickBox(box(wednesday));
    EXPECT_EQ(block().motion.schedule[2].enable, 0);
    EXPECT_EQ(block().motion.schedule[7].enable, 0);
}

} // namespace

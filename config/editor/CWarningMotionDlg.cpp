/*
 * Builds the motion page from a compile-time control table, binds each control to a field of the
 * block's motion record, and keeps the area grid in step with the chosen grid size and the stored
 * cells. The constructor lays out the controls, binds them, then shows the initial choices and
 * runs enableControls. applyRules reloads the grid from the record and applies the enabling again.
 * prepareSave zeroes the cells past the grid's current cell count. Ticking a schedule box goes
 * through onScheduleTicked, which clears the boxes that exclude it while the bindings store
 * nothing.
 */
#include "config/editor/CWarningMotionDlg.h"

#include "config/editor/WarningBlock.h"
#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>

#include <array>
#include <vector>

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;
using M = CWarningMotionDlg;

namespace {

// The motion page packs its rows closer than the other pages: nine value rows and eight
// schedule rows in the left column, the grid to their right.
constexpr int kStep = 15;
// Top of a value or schedule row; row 3, for example, lies at kFirstRowY + 45.
constexpr int Y(int row) { return kFirstRowY + row * kStep; }
// Captions sit 2 below their row's top.
constexpr int Cy(int row) { return Y(row) + 2; }
constexpr int kValueWidth = 64;
constexpr int kBoxWidth = 52;
// Each schedule row runs check box, a 2 gap, start time, a 3 gap, the 10-wide dash, then the end
// time 12 past the dash's x.
constexpr int kStartX = kCaptionX + kBoxWidth + 2;
constexpr int kTimeWidth = 54;
constexpr int kDashX = kStartX + kTimeWidth + 3;
constexpr int kEndX = kDashX + 12;
// Schedule rows follow the nine value rows 0..8.
constexpr int kFirstScheduleRow = 9;

// Indexed by page row, not by schedule entry: row 0 is every day.
constexpr uint32_t kDayCaptions[M::kScheduleRows] = {ids::EveryDay,   ids::Monday, ids::Tuesday,  ids::Wednesday,
                                                     ids::Thursday,   ids::Friday, ids::Saturday, ids::Sunday};

// 22 fixed lines: frame, apply box, nine label and value pairs, the grid and the save button; 22 +
// 32 = 54 lines in all.
constexpr std::size_t kFixedLines = 22;
constexpr std::size_t kLineCount = kFixedLines + 4 * M::kScheduleRows;

constexpr std::array<PageControl, kLineCount> MakeTable()
{
    // The frame reaches 4 below the top of the last schedule row, Y(17).
    std::array<PageControl, kLineCount> t = {{
        {M::Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, Y(kFirstScheduleRow + M::kScheduleRows) + 4},
        {CConfigPage::kApplyBoxId, K::Check, ids::MotionTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {M::EnableLabel, K::Label, ids::MotionTitle, nullptr, kCaptionX, Cy(0), kCaptionWidth, 8},
        {M::Enable, K::Combo, 0, nullptr, kFieldX, Y(0), kValueWidth, kRowHeight},
        {M::SensitivityLabel, K::Label, ids::MotionSensitivity, nullptr, kCaptionX, Cy(1), kCaptionWidth, 8},
        {M::Sensitivity, K::Digits, 0, nullptr, kFieldX, Y(1), kValueWidth, kRowHeight},
        {M::ThresholdLabel, K::Label, ids::MotionThreshold, nullptr, kCaptionX, Cy(2), kCaptionWidth, 8},
        {M::Threshold, K::Digits, 0, nullptr, kFieldX, Y(2), kValueWidth, kRowHeight},
        {M::GridLabel, K::Label, ids::MotionGridSize, nullptr, kCaptionX, Cy(3), kCaptionWidth, 8},
        {M::Grid, K::Combo, 0, nullptr, kFieldX, Y(3), kValueWidth, kRowHeight},
        {M::NightLabel, K::Label, ids::MotionNightSwitch, nullptr, kCaptionX, Cy(4), kCaptionWidth, 8},
        {M::Night, K::Combo, 0, nullptr, kFieldX, Y(4), kValueWidth, kRowHeight},
        {M::NightStartLabel, K::Label, ids::MotionNightStart, nullptr, kCaptionX, Cy(5), kCaptionWidth, 8},
        {M::NightStart, K::Time, 0, nullptr, kFieldX, Y(5), kValueWidth, kRowHeight},
        {M::NightEndLabel, K::Label, ids::MotionNightEnd, nullptr, kCaptionX, Cy(6), kCaptionWidth, 8},
        {M::NightEnd, K::Time, 0, nullptr, kFieldX, Y(6), kValueWidth, kRowHeight},
        {M::NightSensitivityLabel, K::Label, ids::MotionNightSensitivity, nullptr, kCaptionX, Cy(7), kCaptionWidth, 8},
        {M::NightSensitivity, K::Digits, 0, nullptr, kFieldX, Y(7), kValueWidth, kRowHeight},
        {M::NightThresholdLabel, K::Label, ids::MotionNightThreshold, nullptr, kCaptionX, Cy(8), kCaptionWidth, 8},
        {M::NightThreshold, K::Digits, 0, nullptr, kFieldX, Y(8), kValueWidth, kRowHeight},
        // The grid is placed in pixels by the page; "保存" sits under it.
        {M::Block, K::Custom, 0, nullptr, 0, 0, 0, 0},
        {CConfigPage::kSaveButtonId, K::Button, ids::Save, nullptr, 0, 0, kButtonWidth, kButtonHeight},
    }};
    for (int row = 0; row < M::kScheduleRows; ++row) {
        const int y = Y(kFirstScheduleRow + row);
        const std::size_t at = kFixedLines + 4 * static_cast<std::size_t>(row);
        // The box sits 1 and the dash 2 below the row's top, lining them up with the time editors.
        t[at] = {M::ScheduleBox + row, K::Check, kDayCaptions[row], nullptr, kCaptionX, y + 1, kBoxWidth, 10};
        t[at + 1] = {M::ScheduleStart + row, K::Time, 0, nullptr, kStartX, y, kTimeWidth, kRowHeight};
        t[at + 2] = {M::ScheduleDash + row, K::Label, 0, "---", kDashX, y + 2, 10, 8};
        t[at + 3] = {M::ScheduleEnd + row, K::Time, 0, nullptr, kEndX, y, kTimeWidth, kRowHeight};
    }
    return t;
}

// enableControls walks this same table to enable or disable the page.
constexpr auto kTable = MakeTable();

constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
// Index 3 is "3X3", the kInitialGridSize shown at start.
constexpr const char* kGridSizes[] = {"22X18", "4X4", "4X3", "3X3", "3X2", "2X2", "1X1"};

} // namespace

CWarningMotionDlg::CWarningMotionDlg(PageContext context, QWidget* parent)
    : CConfigPage(kPageNumber, context, parent), m_grid(new WarningBlock(this))
{
    // The Block line has zero geometry, so the grid is placed here in pixels and "保存" is moved 12
    // below it.
    build(kTable, {{Block, m_grid}});
    m_grid->setGeometry(WarningBlock::kLeft, WarningBlock::kTop, WarningBlock::kWidth, WarningBlock::kHeight);
    saveButton()->move(WarningBlock::kLeft, WarningBlock::kTop + WarningBlock::kHeight + 12);

    settings::MotionSettings& motion = block().motion;
    // Changing the enable list enables or disables the rest of the page at once.
    bindChoice(Enable, &motion.Enable, kSwitch).onChange([this] { enableControls(); });
    bindNumber(Sensitivity, &motion.Sensitivity);
    bindNumber(Threshold, &motion.AlarmThreshold);
    auto* gridList = control<QComboBox>(Grid);
    bindings().withoutStoring([gridList] {
        for (const char* size : kGridSizes)
            gridList->addItem(QString::fromLatin1(size));
    });
    // A new grid size reshapes the grid widget immediately.
    bindings().add<ChoiceBinding>(gridList, &motion.gridSize).onChange([this] {
        m_grid->setGridSize(block().motion.gridSize);
    });
    bindChoice(Night, &motion.DayNightSwitch, kSwitch);
    bindTime(NightStart, &motion.NightStartTime.hour, &motion.NightStartTime.minute, &motion.NightStartTime.second);
    bindTime(NightEnd, &motion.NightEndTime.hour, &motion.NightEndTime.minute, &motion.NightEndTime.second);
    bindNumber(NightSensitivity, &motion.NightSensitivity);
    bindNumber(NightThreshold, &motion.NightAlarmThreshold);
    for (int row = 0; row < kScheduleRows; ++row) {
        // Rows map to record entries through ScheduleEntryOfRow: row 0 uses entry 7, row 1 entry
        // 0.
        settings::MotionScheduleEntry& entry = motion.schedule[ScheduleEntryOfRow(row)];
        // The row is passed so onScheduleTicked knows which boxes to clear.
        bindCheck(ScheduleBox + row, &entry.enable).onChange([this, row] { onScheduleTicked(row); });
        bindTime(ScheduleStart + row, &entry.start.hour, &entry.start.minute, &entry.start.second);
        bindTime(ScheduleEnd + row, &entry.end.hour, &entry.end.minute, &entry.end.second);
    }
    // Grid clicks write cells directly as 1 or 0, outside the bindings.
    connect(m_grid, &WarningBlock::cellToggled, this,
            [this](int cell, bool active) { block().motion.cells[cell] = active ? 1 : 0; });

    // The page starts disabled with "3X3" shown.
    showInitialChoice(Enable, 0);
    showInitialChoice(Grid, kInitialGridSize);
    showInitialChoice(Night, 0);
    // The grid takes the same size the list shows.
    m_grid->setGridSize(kInitialGridSize);
    enableControls();
}

void CWarningMotionDlg::applyRules()
{
    const settings::MotionSettings& motion = block().motion;
    // The size is set before the full capacity-sized cell array is loaded.
    m_grid->setGridSize(motion.gridSize);
    m_grid->loadCells(std::span<const uint8_t, WarningBlock::kCellCapacity>(motion.cells));
    enableControls();
}

// "启用" enables every control of the page but the enable list itself, the apply check box and
// "保存"; "禁用" disables them, and the disabled grid takes no clicks.
void CWarningMotionDlg::enableControls()
{
    // Any value other than 1 counts as disabled.
    const bool enabled = block().motion.Enable == 1;
    // Every table line but the five excluded ids is touched, the "---" labels and the grid
    // included; ids without a widget are skipped.
    for (const PageControl& line : kTable)
        if (line.id != kApplyBoxId && line.id != kSaveButtonId && line.id != Enable && line.id != EnableLabel &&
            line.id != Frame)
            if (QWidget* widget = controlWidget(line.id))
                widget->setEnabled(enabled);
}

// "每天" and the weekdays exclude each other; clearing a box only clears its own flag.
void CWarningMotionDlg::onScheduleTicked(int row)
{
    settings::MotionSettings& motion = block().motion;
    // Clearing a box leaves the other rows as they are.
    if (!motion.schedule[ScheduleEntryOfRow(row)].enable)
        return;
    // Inside withoutStoring the toggled signals from setChecked do not store or run onChange, so
    // the flags are cleared directly below.
    bindings().withoutStoring([&] {
        for (int other = 0; other < kScheduleRows; ++other) {
            // Ticking row 0 clears rows 1..7; ticking row 3 clears only row 0.
            const bool excluded = row == 0 ? other != 0 : other == 0;
            if (!excluded)
                continue;
            control<QAbstractButton>(ScheduleBox + other)->setChecked(false);
            motion.schedule[ScheduleEntryOfRow(other)].enable = 0;
        }
    });
}

void CWarningMotionDlg::prepareSave()
{
    settings::MotionSettings& motion = block().motion;
    // Cells from the grid's current count up to capacity are zeroed, then reloaded so the widget
    // matches the record.
    for (int cell = m_grid->cellCount(); cell < WarningBlock::kCellCapacity; ++cell)
        motion.cells[cell] = 0;
    m_grid->loadCells(std::span<const uint8_t, WarningBlock::kCellCapacity>(motion.cells));
}

} // namespace vx::config::editor

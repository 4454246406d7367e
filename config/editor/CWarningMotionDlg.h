#pragma once
// Page 15 "移动侦测": motion detection with its day and night values, the grid on which the
// user marks the detection areas (WarningBlock) and the weekly schedule. "启用" enables the
// page's other controls, the grid included; "保存" clears the cells beyond the chosen grid
// before it writes, so they are never sent as active.

#include "config/editor/CConfigPage.h"

#include <array>

namespace vx::config::editor {

class WarningBlock;

class CWarningMotionDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 15;
    static constexpr int ResourceId = 144;
    static constexpr int kInitialGridSize = 3;  // "3X3"
    static constexpr int kScheduleRows = 8;     // "每天", then Monday to Sunday
    enum : int {
        Frame = 10, EnableLabel, Enable, SensitivityLabel, Sensitivity, ThresholdLabel, Threshold,
        GridLabel, Grid, NightLabel, Night, NightStartLabel, NightStart, NightEndLabel, NightEnd,
        NightSensitivityLabel, NightSensitivity, NightThresholdLabel, NightThreshold, Block,
        // Schedule row r (0 "每天", 1..7 Monday..Sunday): its box, start time, "---", end time.
        ScheduleBox = 100, ScheduleStart = 110, ScheduleDash = 120, ScheduleEnd = 130,
    };
    // The schedule entry of a row: "每天" is the record's last entry, Monday its first.
    static constexpr int ScheduleEntryOfRow(int row) { return row == 0 ? kScheduleRows - 1 : row - 1; }

    CWarningMotionDlg(PageContext context, QWidget* parent);
    WarningBlock* grid() const { return m_grid; }

protected:
    void applyRules() override;
    void prepareSave() override;

private:
    void enableControls();
    void onScheduleTicked(int row);

    WarningBlock* m_grid;
};

} // namespace vx::config::editor

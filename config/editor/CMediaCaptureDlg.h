#pragma once
// Page 8 "视频采集设置": the IR-cut switching and picture values in the left column, the
// "高级参数" group (exposure, gains, lens distortion, noise reduction, wide dynamic range,
// defog) on the right. The work mode and the advanced modes decide which rows show; the rows
// that remain close up, and the group ends just below its last row. "默认参数" puts the
// default values into the record and shows them.

#include "config/editor/CConfigPage.h"
#include "config/editor/RowStack.h"

#include "settings/ConfigSettings.h"

namespace vx::config::editor {

class CMediaCaptureDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 8;
    static constexpr int ResourceId = 140;
    // The caption of control c is c + kCaptionOf; the read-only box of slider s is s + kBoxOf.
    static constexpr int kCaptionOf = 100;
    static constexpr int kBoxOf = 200;
    enum : int {
        Frame = 10, Advanced, Defaults,
        // Left column, top to bottom.
        Mode, Luma, Delay, SoftLuma, SoftSensitivity, KeepColor, Sensitivity, NightStart, NightEnd,
        Brightness, Saturation, Sharpness, Contrast, BackLight, TvSystem, DayNight, WhiteBalance,
        Switch2A, Binning, Corridor, HFlip, VFlip, Overexposure,
        // "高级参数", top to bottom.
        AeStep, AeTolerance, ExposureMode, Shutter, LongestExposure, DayGain, NightGain, Ldc, LdcX,
        LdcY, LdcRatio, Starlight, Style, Denoise, DenoiseDay, DenoiseNight, Wdr, WdrStrength,
        WdrStart, WdrEnd, Defog, DefogStrength,
    };
    // Whether the row of `control` shows for the values of `capture` (rows no rule decides
    // always show).
    static bool RowShown(int control, const settings::CaptureSettings& capture);

    CMediaCaptureDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;

private:
    void arrangeRows(const settings::CaptureSettings& capture);
    void restoreDefaults();

    RowStack m_left;
    RowStack m_right;
};

} // namespace vx::config::editor

#pragma once
// Page 10 "视频编码": format, resolution, rate control, I-frame interval, bit rate and frame
// rate of the main and the sub stream side by side, and the "高级编码参数" group of the main
// stream. "H265+" is stored as its format choice plus the stream's H.265+ flag. "WDR模式"
// "禁用" hides the period times and "私有数据" moves up into their place. "默认参数" puts
// the default values into the record and shows them.

#include "config/editor/CConfigPage.h"
#include "config/editor/RowStack.h"

namespace vx::config::editor {

class CMediaVideoCodeDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 10;
    static constexpr int ResourceId = 142;
    static constexpr int kH265PlusChoice = 2;
    // Entries shown before the first reload: sub stream "D1", frame rates "20" and "25",
    // private data "禁用".
    static constexpr int kInitialSubResolution = 11;
    static constexpr int kInitialMainFrameRate = 19;
    static constexpr int kInitialSubFrameRate = 24;
    static constexpr int kInitialPrivateData = 1;
    enum : int {
        Frame = 10, MainHeader, SubHeader,
        FormatLabel, MainFormat, SubFormat, ResolutionLabel, MainResolution, SubResolution,
        RateLabel, MainRate, SubRate, IntervalLabel, MainInterval, SubInterval,
        BitRateLabel, MainBitRate, SubBitRate, FrameRateLabel, MainFrameRate, SubFrameRate,
        Advanced, ProfileLabel, Profile, WdrLabel, Wdr, WdrStartLabel, WdrStart, WdrEndLabel, WdrEnd,
        PrivateLabel, Private, Defaults,
    };

    CMediaVideoCodeDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;

private:
    void arrangeAdvanced(int wdrMode);
    void restoreDefaults();

    RowStack m_advanced;
};

} // namespace vx::config::editor

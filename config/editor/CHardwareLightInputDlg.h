#pragma once
// Page 20 "音频灯板输入": the audio input and the light board. Each value has its own check box;
// only ticked values are sent.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CHardwareLightInputDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 20;
    static constexpr int ResourceId = 166;
    static constexpr int kInitialLightMode = 1;  // "ZIZ暖光灯板"
    enum : int { Frame = 10, AudioInOn, AudioIn, LightSwitchOn, LightSwitch, LightModeOn, LightMode, LightValOn, LightVal };

    CHardwareLightInputDlg(PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

#pragma once
// "喇叭灯光老化时间设置", opened modally by "喇叭灯光老化": the speaker/light ageing time in
// minutes (at most 4 characters typed). "保存" refuses a time whose leading number lies
// outside 1 to 1440 with "请输入合法时间范围【1,1440】" and stays open; otherwise it stores the
// text without surrounding blanks.

#include "batch/ui/TextSettingDlg.h"

namespace vx::batch {

class CSpkLightAgingTimeSetDlg final : public TextSettingDlg {
    Q_OBJECT
public:
    static constexpr int MaxMinutesLength = 4;

    CSpkLightAgingTimeSetDlg(vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts,
                             QWidget* parent = nullptr);

protected:
    std::optional<QString> acceptedText(const QString& typed) override;
};

} // namespace vx::batch

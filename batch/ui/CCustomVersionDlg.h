#pragma once
// "版本号定制", opened modally by "定制版本号": the custom version text (at most 10 characters
// typed) that the cameras show as their product name; "保存" stores whatever was typed.

#include "batch/DeviceSettings.h"
#include "batch/ui/TextSettingDlg.h"

namespace vx::batch {

class CCustomVersionDlg final : public TextSettingDlg {
    Q_OBJECT
public:
    static constexpr int MaxVersionLength = ProductNameMaxLength;

    CCustomVersionDlg(vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts,
                      QWidget* parent = nullptr);

protected:
    std::optional<QString> acceptedText(const QString& typed) override { return typed; }
};

} // namespace vx::batch

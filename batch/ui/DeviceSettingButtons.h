#pragma once
// Connects the main window's three pairs of device-setting buttons: "设定OSD", "定制版本号"
// and "喇叭灯光老化" open their dialog modally over the window; each "执行修改" beside them
// sends that setting of the settings block to the ticked devices.

#include <QAbstractButton>

#include <functional>

class QWidget;

namespace vx::platform {
class UserPrompts;
}
namespace vx::settings {
class SettingsFile;
}

namespace vx::batch {

class BatchEngine;

void WireDeviceSettingButtons(QWidget& window, BatchEngine& batch, vx::settings::SettingsFile& settingsFile,
                              vx::platform::UserPrompts& prompts,
                              const std::function<QAbstractButton*(int id)>& button);

} // namespace vx::batch

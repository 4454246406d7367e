#pragma once
// The device list's "打开设备浏览器" (32775) and "远程配置" (32777), for the device of the first
// selected row; the main window routes the menu items here. Without a device nothing happens;
// a recorder gets the refusal message.

#include "device/DeviceRecord.h"
#include "platform/UserPrompts.h"

#include <QString>

class QWidget;

namespace vx::remote {

class CRemoteCfgDlg;

// Opens the camera's web page in the desktop's browser (platform::OpenUrl: under the loopback
// guard only loopback pages open).
void OpenDeviceBrowser(const DevicePtr& device, const QString& addressText, platform::UserPrompts& prompts);
// A new remote configuration window over `mainWindow`, shown; null when nothing opened.
CRemoteCfgDlg* OpenRemoteConfig(QWidget& mainWindow, const DevicePtr& device, bool english,
                                platform::UserPrompts& prompts);

} // namespace vx::remote

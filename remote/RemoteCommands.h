#pragma once
// What the device list's "打开设备浏览器" and "远程配置" take of a camera, without windows:
// the refusal of recorders, the address of the camera's web page and the login values the
// remote-configuration library gets.
//
// The web page: "http://" and the address cell's text (no port) on a real network. In lab mode
// the cameras' addresses are logical ones that only the simulator knows; it serves their pages
// on loopback, at the address that VEXMUND_LAB_WEB names (host:port, printed by camsim as
// "web HOST:PORT"), so the page of the camera at 192.168.1.10 is
// "http://127.0.0.1:PORT/camera/192.168.1.10".

#include "device/DeviceRecord.h"
#include "platform/UserPrompts.h"

#include <QString>

#include <functional>
#include <string>

namespace vx::remote {

// Recorders (a device type containing "NVR") are refused by both commands.
bool IsRecorder(const DeviceRecord& device);

// The page to open for an address cell's text; empty for an empty text.
QString DeviceWebPageUrl(const QString& addressText);

struct RemoteLogin {
    std::string ipAddress; // system code page, as the record holds it
    int32_t port = 0;
    std::string userName;
    std::string password;
    const char* language = "zh-cn"; // "en-us" when the tool runs in English
};
RemoteLogin RemoteLoginOf(const DeviceRecord& device, bool english);

// "打开设备浏览器" for a selected row: a recorder is refused with the message; otherwise the
// page of a non-empty address goes to `openUrl`. True when a page was handed to it.
bool OpenDeviceWebPage(const DevicePtr& device, const QString& addressText, platform::UserPrompts& prompts,
                       const std::function<bool(const QString&)>& openUrl);

// Shows the recorder refusal; true when the device is a recorder (the command stops).
bool RefuseRecorder(const DeviceRecord& device, platform::UserPrompts& prompts);

} // namespace vx::remote

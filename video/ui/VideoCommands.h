#pragma once
// The main window's ways into live video: a double click on a row opens the single view of
// its device; "播放勾选设备" opens the grid of the ticked devices (or tells that none is
// ticked). Both play the main stream when "主码流播放" is checked, else the sub stream, and
// both windows are modal. "图像测试" hides the main window while the image test runs (its
// logins and versions then go to the test's own list) and shows it again once the test ends.

#include "device/DeviceRecord.h"

class QWidget;

namespace vx::access {
class DeviceAccess;
}
namespace vx::discovery {
class DeviceTable;
class DiscoveryCore;
}
namespace vx::settings {
struct AddressAssignSettings;
}

namespace vx::video {

void OpenSingleView(QWidget& window, vx::access::DeviceAccess& access, const DevicePtr& device, bool mainStream);
void PlayTickedDevices(QWidget& window, vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table,
                       bool mainStream);
class ImageTestDevices;
// `assign`: the address assignment settings, which the test's re-addressing uses and updates.
void StartImageTest(QWidget& window, vx::access::DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                    ImageTestDevices& devices, vx::settings::AddressAssignSettings& assign);

} // namespace vx::video

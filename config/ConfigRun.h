#pragma once
// A configuration run (or a device-setting run): the devices taking part, the reply flags
// their sessions set, and the end of the run. Every device's worker posts RunFinishedEvent to
// the window when it ends; the window hands it to workerFinished(), which gives the controls
// back once every device is done and, when the run changed addresses, marks every row that
// now holds the fixed address of the Ethernet settings (two devices took the same one).
//
// Threads: the reply and status callbacks read the run list (under its lock); the list is
// filled and emptied on the UI thread.

#include "access/DeviceList.h"
#include "access/WindowEvents.h"

namespace vx::access {
class DeviceAccess;
}
namespace vx::discovery {
class DeviceTable;
}
namespace vx::settings {
struct ConfigSettings;
}

namespace vx::config {

inline constexpr int MsgRunFinished = 1033;
using RunFinishedEvent = vx::access::NotificationEvent<MsgRunFinished>;

class ConfigRun final {
public:
    // `block` is the settings block the run sends (the window's, read on the UI thread here).
    ConfigRun(vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table,
              const vx::settings::ConfigSettings& block);
    ConfigRun(const ConfigRun&) = delete;
    ConfigRun& operator=(const ConfigRun&) = delete;

    vx::access::DeviceList& devices() { return m_devices; }
    // UI thread, on RunFinishedEvent.
    void workerFinished();

private:
    vx::access::DeviceAccess& m_access;
    vx::discovery::DeviceTable& m_table;
    const vx::settings::ConfigSettings& m_block;
    vx::access::DeviceList m_devices;
};

} // namespace vx::config

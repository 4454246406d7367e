#pragma once
// A configuration run (or a device-setting run): the devices taking part, the reply flags
// their sessions set, and the end of the run. Every device's worker posts RunFinishedEvent to
// the window when it ends; the window hands it to workerFinished(), which, once the run has
// changed more than one address, marks every row that now holds the fixed address of the
// Ethernet settings (two devices took the same one), and gives the controls back once every
// device is done.
//
// A run sends a copy of the settings block taken when it starts, shared by its workers, so an
// edit or a reload during the run never changes what a worker reads.
//
// The run list belongs to the run: no other command empties it (a command started during a
// run works on its own lists), so the replies to a running run's sections always find their
// device. The run never takes the controls; its end gives them back only when no other
// command holds them.
//
// Threads: one worker thread per device (owned here, joined on stop, never detached); the
// reply and status callbacks read the run list (under its lock); the list is filled whole on
// the UI thread before the first worker starts, and emptied there.

#include "access/CommandOutcome.h"
#include "access/DeviceList.h"
#include "access/WindowEvents.h"

#include <memory>
#include <optional>
#include <thread>
#include <vector>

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
    // `block` is the window's settings block: a run copies it when it starts; the end of a run
    // reads its Ethernet address (UI thread).
    ConfigRun(vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table,
              const vx::settings::ConfigSettings& block);
    ConfigRun(const ConfigRun&) = delete;
    ConfigRun& operator=(const ConfigRun&) = delete;

    ~ConfigRun();

    vx::access::DeviceList& devices() { return m_devices; }

    // UI thread: empties the run list, fills it with `devices` and `onvif` and starts one
    // worker per SDK device and one for the ONVIF devices (config/OnvifSections, which serves
    // them a few at a time) with a copy of the block. Returns the number of workers started;
    // -1 (nothing started) while workers of the previous run are still at work. `conflicted`
    // are the ticked devices left out for an address conflict: their outcomes say so. With no
    // device the run ends at once (its outcomes are announced).
    int start(const std::vector<DevicePtr>& devices, const std::vector<DevicePtr>& conflicted = {},
              const std::vector<DevicePtr>& onvif = {});
    // True from a run's start until its end was announced (UI thread).
    bool running() const;
    // Closing: asks the workers to stop (their waits end at once), then joins them.
    void requestStop();
    void join();
    // The devices of a finished run that had a worker: those whose every ticked section was
    // accepted, the others.
    struct RunCounts {
        int succeeded = 0;
        int failed = 0;
    };
    // UI thread, on RunFinishedEvent. When this was the run's last device: its outcomes are
    // announced and its counts returned, for the summary the window shows as after the other
    // commands.
    std::optional<RunCounts> workerFinished();

private:
    // Every row that holds the Ethernet settings' fixed address shows "IP地址冲突".
    void markFixedAddressConflict();

    vx::access::DeviceAccess& m_access;
    vx::discovery::DeviceTable& m_table;
    const vx::settings::ConfigSettings& m_block;
    vx::access::DeviceList m_devices;
    std::shared_ptr<const vx::settings::ConfigSettings> m_runBlock;
    std::vector<std::jthread> m_workers;
    std::vector<DevicePtr> m_workerDevices;
    // The outcomes of the running run (or of the last one).
    std::shared_ptr<vx::access::OutcomeLedger> m_outcomes;
    bool m_announced = true;
};

} // namespace vx::config

#pragma once
// The batch command engine: the command worker (one thread, one command at a time, in the
// order the buttons were pressed) and the button handlers of the maintenance commands. A
// button takes the ticked, conflict-free devices and posts the command with its own copy of
// them; the worker logs them in, runs the command and posts its counts to the window, which
// hands them to commandFinished() for the summary and the controls.
//
// Time synchronisation leaves the controls enabled, so another command may be started while
// it runs: that command waits in the worker's queue, and the end of the time synchronisation
// gives the controls back only when no such command holds them.
//
// Threads: button handlers and commandFinished() on the UI thread; commands on the worker.

#include "batch/MaintenanceCommands.h"
#include "platform/MessageThread.h"

#include <cstdint>

namespace vx::access {
class DeviceAccess;
class DeviceList;
}
namespace vx::discovery {
class DeviceTable;
}

namespace vx::batch {

class BatchWaitLists;

class BatchEngine final {
public:
    // `runList` is the configuration run list, emptied when a command locks the controls.
    BatchEngine(vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table, BatchWaitLists& lists,
                vx::access::DeviceList& runList);
    ~BatchEngine();
    BatchEngine(const BatchEngine&) = delete;
    BatchEngine& operator=(const BatchEngine&) = delete;

    void start();
    // Stops the worker (a running command ends at its next wait) and joins it.
    void stop();

    // Buttons "重启设备", "完全恢复", "同步时间", "简单恢复".
    void RebootDevices();
    void FullRestore();
    void SyncTime();
    void SimpleRestore();

    // A completion notification (2130-2132) reached the window. True when it was one.
    bool commandFinished(int code, int successes, int failures);

    // Commands posted and not yet finished that hold the controls (UI thread).
    int lockingCommands() const { return m_lockingCommands; }

private:
    struct Command;
    // Collects the ticked devices and posts the command; false when nothing was posted.
    bool post(uint32_t code, bool locksControls);
    void run(const vx::platform::ThreadMessage& message, std::stop_token stop);

    vx::access::DeviceAccess& m_access;
    vx::discovery::DeviceTable& m_table;
    BatchWaitLists& m_lists;
    vx::access::DeviceList& m_runList;
    int m_lockingCommands = 0;
    vx::platform::MessageThread m_worker;
};

} // namespace vx::batch

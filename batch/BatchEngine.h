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

#include "batch/DeviceSettings.h"
#include "batch/MaintenanceCommands.h"
#include "platform/MessageThread.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace vx::access {
class DeviceAccess;
class DeviceList;
}
namespace vx::discovery {
class DeviceTable;
}
namespace vx::settings {
struct ConfigSettings;
}

namespace vx::batch {

class BatchWaitLists;
struct UploadRun;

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
    // The time synchronisation leaves the controls alone and ends with its notification only
    // when it was posted: false when nothing was (no camera ticked, or every ticked one left
    // out for an address conflict).
    bool SyncTime();
    void SimpleRestore();
    // "浏览" of the upload row: the open dialog for the selected upload type; the chosen path,
    // or empty when the user cancelled.
    QString ChooseUploadFile();
    // "开始上传" with the path of the upload edit: the file checks, then command 1031 and the
    // upload timer, which gives the controls back.
    void StartUpload(const QString& path);

    // The second button of the pairs "设定OSD", "定制版本号", "喇叭灯光老化": sends the setting
    // of `block` (copied now) to the ticked, conflict-free devices one after another on the
    // worker. The controls stay locked until the last device is done, so neither a second
    // send nor a configuration run can take the devices meanwhile.
    void ApplySettingToTicked(DeviceSetting setting, const vx::settings::ConfigSettings& block);

    // A completion notification (2130-2132, 2141) reached the window. True when it was one.
    bool commandFinished(int code, int successes, int failures);

    // Commands posted and not yet finished that hold the controls (UI thread).
    int lockingCommands() const { return m_lockingCommands; }

private:
    struct Command;
    // Collects the ticked devices and posts the command; false when nothing was posted. An
    // upload's path and type come with `upload`.
    bool post(uint32_t code, bool locksControls, const std::string& uploadPath = {}, bool uploadAudio = false);
    void uploadTimerEnded();
    void run(const vx::platform::ThreadMessage& message, std::stop_token stop);

    vx::access::DeviceAccess& m_access;
    vx::discovery::DeviceTable& m_table;
    BatchWaitLists& m_lists;
    vx::access::DeviceList& m_runList;
    int m_lockingCommands = 0;
    // The upload whose timer runs (UI thread).
    std::shared_ptr<UploadRun> m_upload;
    QTimer m_uploadTimer;
    vx::platform::MessageThread m_worker;
};

} // namespace vx::batch

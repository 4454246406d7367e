#pragma once
// The batch command engine: the command worker (one thread, one command at a time, in the
// order the buttons were pressed) and the button handlers of the maintenance commands. A
// button takes the ticked, conflict-free devices and posts the command with its own copy of
// them; the worker logs them in, runs the command and posts its counts to the window, which
// hands them to commandFinished() for the summary and the controls.
//
// Every command holds the controls while it runs (the time synchronisation too: a press of
// another command, or of the same one, while one runs is ignored), so no command overwrites
// another's row results. Each command announces its end with every ticked device's outcome
// (access::CommandEndedEvent) before its notification gives the controls back. With read-back,
// the cameras a reboot or restore left pending are proven afterwards by the restart verifier,
// whose thread the engine owns: no command waits for it, and stop() ends it.
//
// Threads: button handlers and commandFinished() on the UI thread; commands on the worker.

#include "access/CommandOutcome.h"
#include "access/DeviceList.h"
#include "batch/DeviceSettings.h"
#include "batch/MaintenanceCommands.h"
#include "batch/RestartVerifier.h"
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
    BatchEngine(vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table, BatchWaitLists& lists);
    ~BatchEngine();
    BatchEngine(const BatchEngine&) = delete;
    BatchEngine& operator=(const BatchEngine&) = delete;

    void start();
    // Stops the worker (a running command ends at its next wait) and the restart verifier
    // (verifications still waiting end without an outcome), and joins them.
    void stop();

    // Buttons "重启设备", "完全恢复", "同步时间", "简单恢复".
    void RebootDevices();
    void FullRestore();
    // False when nothing was posted (no camera ticked, every ticked one left out for an address
    // conflict, or another command runs): no notification follows then.
    bool SyncTime();
    void SimpleRestore();
    // "浏览" of the upload row: the open dialog for the selected upload type; the chosen path,
    // or empty when the user cancelled.
    QString ChooseUploadFile();
    // "开始上传" with the path of the upload edit: the file checks, then command 1031 and the
    // upload timer, which gives the controls back.
    void StartUpload(const QString& path);
    // The same with the upload type given (the station runner has no type box).
    void StartUpload(const QString& path, bool audio);

    // The second button of the pairs "设定OSD", "定制版本号", "喇叭灯光老化": sends the setting
    // of `block` (copied now) to the ticked, conflict-free devices one after another on the
    // worker. The controls stay locked until the last device is done, so neither a second
    // send nor a configuration run can take the devices meanwhile.
    void ApplySettingToTicked(DeviceSetting setting, const vx::settings::ConfigSettings& block);

    // A completion notification (2130-2132, 2141) reached the window. True when it was one.
    bool commandFinished(int code, int successes, int failures);

    // Commands posted and not yet finished that hold the controls (UI thread).
    int lockingCommands() const { return m_lockingCommands; }
    // Cameras whose restart is still being verified.
    size_t pendingVerifications() const { return m_verifier.pendingCount(); }

private:
    struct Command;
    // Collects the ticked devices and posts the command; false when nothing was posted. An
    // upload's path and type come with `upload`.
    bool post(uint32_t code, const std::string& uploadPath = {}, bool uploadAudio = false);
    // A reply to a device setting's section for a device of the running setting command.
    bool onSettingReply(int handle, int flag, bool refused);
    void uploadTimerEnded();
    void run(const vx::platform::ThreadMessage& message, std::stop_token stop);

    vx::access::DeviceAccess& m_access;
    vx::discovery::DeviceTable& m_table;
    BatchWaitLists& m_lists;
    // The devices of the running device-setting command, on which its replies are found.
    vx::access::DeviceList m_settingList;
    int m_lockingCommands = 0;
    // The upload whose timer runs, and its outcomes (UI thread).
    std::shared_ptr<UploadRun> m_upload;
    std::shared_ptr<vx::access::OutcomeLedger> m_uploadOutcomes;
    QTimer m_uploadTimer;
    RestartVerifier m_verifier;
    vx::platform::MessageThread m_worker;
};

} // namespace vx::batch

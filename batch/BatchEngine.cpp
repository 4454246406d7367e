/*
 * Runs the batch commands on the ticked devices. A press first checks that no command is running,
 * claims the controls with BeginCommand, gathers the ticked devices and their outcome ledger into
 * a Command, and posts it to the worker thread. The worker runs the SDK devices' part while a
 * second thread runs the ONVIF devices' part. It then joins that thread, posts the outcomes, and
 * posts a counts notification, which commandFinished turns into a summary and the return of the
 * controls. An upload is ended instead by a single-shot timer. Every early return after
 * BeginCommand calls FinishCommand, and m_lockingCommands counts the posted commands not yet
 * ended.
 */
#include "batch/BatchEngine.h"

#include "access/DeviceAccess.h"
#include "batch/BatchEvents.h"
#include "batch/BatchSummary.h"
#include "batch/FileUpload.h"
#include "batch/OnvifMaintenance.h"
#include "batch/BatchWaitLists.h"
#include "discovery/TickedDevices.h"
#include "config/ReplyFlags.h"
#include "discovery/DeviceTable.h"
#include "platform/Clock.h"
#include "platform/UserPrompts.h"
#include "settings/ConfigSettings.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCoreApplication>

#include <optional>
#include <thread>

namespace vx::batch {

// What the worker needs for one command. It is built before posting and handed over as a shared
// pointer to const, so the worker only reads it.
struct BatchEngine::Command {
    std::vector<DevicePtr> devices;
    // The ticked ONVIF devices of a command that ONVIF carries, run after `devices`.
    std::vector<DevicePtr> onvifDevices;
    // One outcome for every ticked device, those left out for an address conflict among them.
    std::shared_ptr<vx::access::OutcomeLedger> outcomes;
    // The table's row count when the command was posted; of the commands here, only the full
    // restore is given it.
    int rowCount = 0;
    std::shared_ptr<UploadRun> upload; // command 1031
    // Command 2140: the setting and the settings block it is taken from.
    DeviceSetting setting = DeviceSetting::Overlay;
    // A copy of the caller's block, made in ApplySettingToTicked, so the worker does not depend on
    // the caller's object after that call returns.
    std::shared_ptr<const vx::settings::ConfigSettings> block;
};

namespace {

// Any code not listed, CmdDeviceSetting among them, counts as a device setting.
vx::access::CommandKind KindOf(uint32_t code)
{
    using vx::access::CommandKind;
    switch (code) {
    case CmdReboot:
        return CommandKind::Reboot;
    case CmdFullRestore:
        return CommandKind::FullRestore;
    case CmdTimeSync:
        return CommandKind::TimeSync;
    case CmdUpload:
        return CommandKind::Upload;
    case CmdSimpleRestore:
        return CommandKind::SimpleRestore;
    default:
        return CommandKind::DeviceSetting;
    }
}

// The ledger of a command over `devices`, with the ticked devices it left out (an address
// conflict, a protocol without the command) already skipped.
std::shared_ptr<vx::access::OutcomeLedger> LedgerOf(vx::access::CommandKind kind, const vx::discovery::TickedSelection& chosen,
                                                    bool onvifCarried = false)
{
    // The ledger covers every ticked device, so each one ends with an outcome even when it is
    // never asked.
    std::vector<DevicePtr> all = chosen.devices;
    all.insert(all.end(), chosen.conflicted.begin(), chosen.conflicted.end());
    all.insert(all.end(), chosen.unsupported.begin(), chosen.unsupported.end());
    auto ledger = std::make_shared<vx::access::OutcomeLedger>(kind, all);
    for (const DevicePtr& device : chosen.conflicted)
        ledger->skip(device, vx::access::OutcomeReason::Conflict);
    // When ONVIF carries the command, the unsupported devices go to the ONVIF part as
    // onvifDevices, so they are not skipped here.
    if (!onvifCarried)
        for (const DevicePtr& device : chosen.unsupported)
            ledger->skip(device, vx::access::OutcomeReason::NotSupported);
    return ledger;
}

} // namespace

// The worker thread calls run for each posted message. The reply handlers are registered once,
// here, for the three device settings.
BatchEngine::BatchEngine(vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table, BatchWaitLists& lists)
    : m_access(access)
    , m_table(table)
    , m_lists(lists)
    , m_verifier(access)
    , m_worker("command worker",
               [this](const vx::platform::ThreadMessage& message, std::stop_token stop) { run(message, stop); })
{
    // One timeout ends one upload; post starts the timer again for each upload.
    m_uploadTimer.setSingleShot(true);
    QObject::connect(&m_uploadTimer, &QTimer::timeout, &m_uploadTimer, [this] { uploadTimerEnded(); });
    // The device settings' replies: a device of the running setting command is found on its own
    // list; any other reply is left to the configuration run's handler.
    for (const DeviceSetting setting : {DeviceSetting::Overlay, DeviceSetting::ProductName,
                                        DeviceSetting::SpeakerLightAgeing}) {
        // The setting's reply flag doubles as the index into each device's replyFlags.
        const int flag = static_cast<int>(SectionOf(setting).flag);
        access.replies().add(vx::config::ReplyFlagCommand(SectionOf(setting).flag),
                             [this, flag](int handle, const vx::access::ReplyCommand& reply, const char*) {
                                 return onSettingReply(handle, flag, reply.refused);
                             });
    }
    // When the access layer forgets its records, the setting list is emptied too, so
    // onSettingReply finds no handle of an earlier run.
    access.addForgetRecordsHook([this] { m_settingList.clear(); });
}

// Returns false for a handle not on the setting list, which leaves the reply to the configuration
// run's handler. Otherwise it records Refused or Accepted in that device's flag slot.
bool BatchEngine::onSettingReply(int handle, int flag, bool refused)
{
    const DevicePtr device = m_settingList.findByHandle(handle);
    if (!device)
        return false;
    device->replyFlags[flag].store(refused ? ReplyFlagState::Refused : ReplyFlagState::Accepted);
    return true;
}

BatchEngine::~BatchEngine() { stop(); }

void BatchEngine::start()
{
    m_worker.start();
    m_verifier.start();
}

void BatchEngine::stop()
{
    // The timer is stopped first, then the worker thread and the verifier; the destructor goes
    // through the same order.
    m_uploadTimer.stop();
    m_worker.stop();
    m_verifier.stop();
}

bool BatchEngine::post(uint32_t code, const std::string& uploadPath, bool uploadAudio)
{
    vx::access::WindowPort& port = m_access.port();
    // A command runs alone: a press while any command holds the controls is ignored (the
    // buttons are disabled then; this guards the callers without buttons).
    if (m_access.state().busy.load() != 0)
        return false;
    // From here on, each return that posts nothing calls FinishCommand to give the controls back.
    m_access.BeginCommand();
    if (vx::discovery::TickedRowCount(m_table) == 0) {
        port.prompts().showMessage(vx::res::LoadText(ids::SelectDeviceFirst), vx::res::LoadText(ids::AppTitle));
        m_access.FinishCommand();
        return false;
    }
    auto command = std::make_shared<Command>();
    // A command ONVIF carries writes the ONVIF devices' texts itself.
    const bool onvifCarried = OnvifCarries(KindOf(code));
    // For a command ONVIF carries, the ONVIF rows' texts are left for the ONVIF part to write.
    const vx::discovery::TickedSelection chosen = vx::discovery::CollectTickedSelection(
        m_table, m_access.working(), m_access.rows(),
        onvifCarried ? vx::discovery::OnvifRowText::Leave : vx::discovery::OnvifRowText::NotSupported);
    command->devices = chosen.devices;
    if (onvifCarried)
        command->onvifDevices = chosen.unsupported;
    command->outcomes = LedgerOf(KindOf(code), chosen, onvifCarried);
    command->rowCount = m_table.RowCount();
    if (command->devices.empty() && command->onvifDevices.empty()) {
        vx::access::PostCommandEnded(port, *command->outcomes);
        m_access.FinishCommand();
        return false;
    }
    if (code == CmdUpload)
        command->upload = std::make_shared<UploadRun>(command->devices, uploadPath, uploadAudio);
    if (code == CmdSimpleRestore) {
        // The rows show the restore at once; a device without a session (a refused login is
        // none) is marked failed now and gets no request.
        for (const DevicePtr& device : command->devices)
            m_access.rows().reportStatus(device, vx::res::LoadText(ids::Restoring));
        // This loop runs after every row already shows Restoring, so a device without a session
        // ends the loop showing RestoreFailed instead.
        for (const DevicePtr& device : command->devices)
            if (!HasSession(*device)) {
                device->restoreState.store(WaitOutcome::NotLoggedIn);
                m_access.rows().reportStatus(device, vx::res::LoadText(ids::RestoreFailed));
            }
    }
    // Copied before the command is moved into the message, because only these copies stay
    // reachable here afterwards.
    const std::shared_ptr<UploadRun> upload = command->upload;
    const std::shared_ptr<vx::access::OutcomeLedger> outcomes = command->outcomes;
    if (!m_worker.post(code, 0, 0, std::shared_ptr<const Command>(std::move(command)))) {
        m_access.FinishCommand();
        return false;
    }
    // Counted only once the worker accepted the message; commandFinished or uploadTimerEnded takes
    // the count back.
    ++m_lockingCommands;
    if (code == CmdUpload) {
        m_upload = upload;
        m_uploadOutcomes = outcomes;
        // The upload's end belongs to the timer, because run returns without a notification for
        // CmdUpload.
        m_uploadTimer.start(vx::platform::ScaledIntervalMs(UploadTimerMs));
    }
    return true;
}

void BatchEngine::RebootDevices() { post(CmdReboot); }
void BatchEngine::FullRestore() { post(CmdFullRestore); }
bool BatchEngine::SyncTime() { return post(CmdTimeSync); }
void BatchEngine::SimpleRestore() { post(CmdSimpleRestore); }

QString BatchEngine::ChooseUploadFile()
{
    const bool audio = m_access.state().uploadTypeIndex.load() == vx::access::UploadTypeAudio;
    return m_access.port().prompts().chooseOpenFile(QString(), UploadFileFilter(audio));
}

void BatchEngine::StartUpload(const QString& path)
{
    StartUpload(path, m_access.state().uploadTypeIndex.load() == vx::access::UploadTypeAudio);
}

void BatchEngine::StartUpload(const QString& path, bool audio)
{
    if (m_access.state().busy.load() != 0)
        return;
    // An empty result means the file could not be prepared, and then nothing is posted.
    const std::optional<std::string> send = PrepareUploadFile(path, audio, m_access.port().prompts());
    if (send)
        post(CmdUpload, *send, audio);
}

void BatchEngine::ApplySettingToTicked(DeviceSetting setting, const vx::settings::ConfigSettings& block)
{
    vx::platform::UserPrompts& prompts = m_access.port().prompts();
    const QString title = vx::res::LoadText(ids::AppTitle);
    // Same rule as in post: a setting is ignored while any command holds the controls.
    if (m_access.state().busy.load() != 0)
        return;
    m_access.BeginCommand();
    if (vx::discovery::TickedRowCount(m_table) == 0) {
        prompts.showMessage(vx::res::LoadText(ids::SelectDeviceFirst), title);
        m_access.FinishCommand();
        return;
    }
    SettingDevices chosen = CollectSettingDevices(m_table, m_settingList, m_access.rows(), setting);
    auto command = std::make_shared<Command>();
    const bool onvifCarried = OnvifCarries(setting);
    // Built from copies of the three lists, before chosen.unsupported and chosen.devices are moved
    // away below.
    command->outcomes = LedgerOf(vx::access::CommandKind::DeviceSetting,
                                 {chosen.devices, chosen.conflicted, chosen.unsupported}, onvifCarried);
    if (onvifCarried)
        command->onvifDevices = std::move(chosen.unsupported);
    if (chosen.devices.empty() && command->onvifDevices.empty()) {
        // The conflict message appears only when no device at all is left to ask.
        if (!chosen.conflicted.empty())
            prompts.showMessage(vx::res::LoadText(ids::CfgConflictRefused), title);
        vx::access::PostCommandEnded(m_access.port(), *command->outcomes);
        m_access.FinishCommand();
        return;
    }
    command->devices = std::move(chosen.devices);
    command->setting = setting;
    command->block = std::make_shared<const vx::settings::ConfigSettings>(block);
    if (!m_worker.post(CmdDeviceSetting, 0, 0, std::shared_ptr<const Command>(std::move(command)))) {
        m_access.FinishCommand();
        return;
    }
    ++m_lockingCommands;
}

// 20 s after the start: the rows still waiting show the failure; transfers still running are
// not waited for (a later event still updates its row).
void BatchEngine::uploadTimerEnded()
{
    // Moved out, so a later timeout finds no upload and no ledger and does not announce them
    // twice.
    const std::shared_ptr<UploadRun> upload = std::move(m_upload);
    const std::shared_ptr<vx::access::OutcomeLedger> outcomes = std::move(m_uploadOutcomes);
    if (upload)
        MarkUnconfirmedUploads(m_access, *upload);
    if (upload && outcomes) {
        RecordUploadOutcomes(*upload, *outcomes);
        vx::access::PostCommandEnded(m_access.port(), *outcomes);
    }
    // Guarded so that an extra timeout cannot take the count below zero; the controls are still
    // given back.
    if (m_lockingCommands > 0)
        --m_lockingCommands;
    m_access.FinishCommand();
}

void BatchEngine::run(const vx::platform::ThreadMessage& message, std::stop_token stop)
{
    // A message without a Command does nothing and posts no notification.
    const std::shared_ptr<const Command> command = message.object<const Command>();
    if (!command)
        return;
    const vx::access::CommandKind kind = KindOf(message.code);
    const bool readBack = m_access.readBackOn();
    // The restarting commands' accepted cameras, verified after the command's end.
    const bool restarting = kind == vx::access::CommandKind::Reboot || kind == vx::access::CommandKind::SimpleRestore ||
                            kind == vx::access::CommandKind::FullRestore;
    std::optional<RestartHandOver> restarts;
    // Restarted cameras are verified only with read-back on, and only for the three restarting
    // kinds.
    if (readBack && restarting)
        restarts.emplace(m_verifier, kind);
    const MaintenanceContext context{m_access, m_lists, stop, *command->outcomes, readBack,
                                     restarts ? &*restarts : nullptr};
    // The ONVIF devices are asked beside the SDK devices' part and its pauses.
    CommandCounts onvif;
    std::jthread onvifPart;
    if (!command->onvifDevices.empty() && message.code == CmdDeviceSetting) {
        // The lambda captures by reference. The thread is joined below or, on the early returns,
        // by the jthread's destructor, so it always finishes before these locals go away.
        onvifPart = std::jthread([&] {
            const vx::config::RunContext onvifRun{m_access, *command->block, stop, kind};
            const int accepted = SendSettingToOnvifDevices(onvifRun, command->onvifDevices, command->setting, *command->outcomes);
            onvif = {accepted, static_cast<int>(command->onvifDevices.size()) - accepted};
        });
    } else if (!command->onvifDevices.empty()) {
        onvifPart = std::jthread([&] { onvif = RunOnvifMaintenance(context, kind, command->onvifDevices); });
    }
    CommandCounts counts;
    int notification = 0;
    switch (message.code) {
    case CmdReboot:
        counts = RunReboot(context, command->devices);
        notification = MsgRebootFinished;
        break;
    case CmdTimeSync:
        counts = RunTimeSync(context, command->devices);
        notification = MsgTimeSyncFinished;
        break;
    case CmdSimpleRestore:
        counts = RunSimpleRestore(context, command->devices);
        notification = MsgRestoreFinished;
        break;
    case CmdFullRestore:
        counts = RunFullRestore(context, command->devices, command->rowCount);
        notification = MsgRestoreFinished;
        break;
    case CmdDeviceSetting: {
        const vx::config::RunContext settingRun{m_access, *command->block, stop,
                                                vx::access::CommandKind::DeviceSetting};
        const int accepted =
            SendSettingToDevices(settingRun, command->devices, SectionOf(command->setting), *command->outcomes);
        counts = {accepted, static_cast<int>(command->devices.size()) - accepted};
        notification = MsgDeviceSettingFinished;
        break;
    }
    case CmdUpload:
        // The outcomes arrive through the transfer events; the upload timer ends the command
        // and announces its outcomes.
        if (command->upload)
            RunUpload(context, *command->upload);
        // Returns before the explicit join; onvifPart's destructor still waits for the ONVIF part.
        return;
    default:
        return;
    }
    // The join must come first, because onvif is written by the other thread.
    if (onvifPart.joinable())
        onvifPart.join();
    counts.successes += onvif.successes;
    counts.failures += onvif.failures;
    // After a stop request nothing is posted, neither the outcomes nor the notification.
    if (stop.stop_requested())
        return;
    // The outcomes first: the counts' notification gives the controls back.
    vx::access::PostCommandEnded(m_access.port(), *command->outcomes);
    // Verification starts only after the outcomes are posted, and it uses the same ledger.
    if (restarts)
        restarts->begin(*command->outcomes);
    // The notification carries the combined counts. For example, 3 SDK and 2 ONVIF acceptances
    // with 1 failure give 5 successes and 1 failure. Without an event target, nothing is posted.
    if (QObject* target = m_access.port().eventTarget())
        vx::access::PostWindowEvent(target, new vx::access::CountsNotification(notification, counts.successes,
                                                                               counts.failures));
}

// Handles a counts notification. It returns false for any other code, so the caller can pass the
// event on.
bool BatchEngine::commandFinished(int code, int successes, int failures)
{
    uint32_t title = 0;
    switch (code) {
    case MsgRebootFinished:
        title = ids::RebootSummary;
        break;
    case MsgRestoreFinished:
        title = ids::RestoreSummary;
        break;
    case MsgTimeSyncFinished:
        title = ids::TimeSyncSummary;
        break;
    case MsgDeviceSettingFinished:
        // The title stays 0, so no summary is shown, but the controls are still given back below.
        break; // each row shows its outcome; there is no summary
    default:
        return false;
    }
    // A summary appears only when at least one device failed.
    if (failures > 0 && title != 0)
        ShowBatchSummary(m_access.port().prompts(), title, successes, failures);
    if (m_lockingCommands > 0)
        --m_lockingCommands;
    m_access.FinishCommand();
    return true;
}

} // namespace vx::batch

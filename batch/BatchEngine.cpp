#include "batch/BatchEngine.h"

#include "access/DeviceAccess.h"
#include "batch/BatchEvents.h"
#include "batch/BatchSummary.h"
#include "batch/FileUpload.h"
#include "batch/BatchWaitLists.h"
#include "batch/TickedDevices.h"
#include "discovery/DeviceTable.h"
#include "platform/Clock.h"
#include "platform/UserPrompts.h"
#include "settings/ConfigSettings.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCoreApplication>

namespace vx::batch {

struct BatchEngine::Command {
    std::vector<DevicePtr> devices;
    int rowCount = 0;
    std::shared_ptr<UploadRun> upload; // command 1031
    // Command 2140: the setting and the settings block it is taken from.
    DeviceSetting setting = DeviceSetting::Overlay;
    std::shared_ptr<const vx::settings::ConfigSettings> block;
};

namespace {

template <typename Event>
void PostCounts(vx::access::DeviceAccess& access, const CommandCounts& counts)
{
    if (QObject* target = access.port().eventTarget())
        vx::access::PostWindowEvent(target, new Event(counts.successes, counts.failures));
}

} // namespace

BatchEngine::BatchEngine(vx::access::DeviceAccess& access, vx::discovery::DeviceTable& table, BatchWaitLists& lists,
                         vx::access::DeviceList& runList)
    : m_access(access)
    , m_table(table)
    , m_lists(lists)
    , m_runList(runList)
    , m_worker("command worker",
               [this](const vx::platform::ThreadMessage& message, std::stop_token stop) { run(message, stop); })
{
    m_uploadTimer.setSingleShot(true);
    QObject::connect(&m_uploadTimer, &QTimer::timeout, &m_uploadTimer, [this] { uploadTimerEnded(); });
}

BatchEngine::~BatchEngine() { stop(); }

void BatchEngine::start() { m_worker.start(); }

void BatchEngine::stop()
{
    m_uploadTimer.stop();
    m_worker.stop();
}

bool BatchEngine::post(uint32_t code, bool locksControls, const std::string& uploadPath, bool uploadAudio)
{
    vx::access::WindowPort& port = m_access.port();
    if (locksControls) {
        m_runList.clear();
        m_access.BeginCommand();
    }
    if (TickedRowCount(m_table) == 0) {
        port.prompts().showMessage(vx::res::LoadText(ids::SelectDeviceFirst), vx::res::LoadText(ids::AppTitle));
        if (locksControls)
            m_access.FinishCommand();
        return false;
    }
    auto command = std::make_shared<Command>();
    command->devices = CollectTickedDevices(m_table, m_access.working(), m_access.rows());
    command->rowCount = m_table.RowCount();
    if (command->devices.empty()) {
        if (locksControls)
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
        for (const DevicePtr& device : command->devices)
            if (!HasSession(*device)) {
                device->restoreState.store(WaitOutcome::NotLoggedIn);
                m_access.rows().reportStatus(device, vx::res::LoadText(ids::RestoreFailed));
            }
    }
    const std::shared_ptr<UploadRun> upload = command->upload;
    if (!m_worker.post(code, 0, 0, std::shared_ptr<const Command>(std::move(command)))) {
        if (locksControls)
            m_access.FinishCommand();
        return false;
    }
    if (locksControls)
        ++m_lockingCommands;
    if (code == CmdUpload) {
        m_upload = upload;
        m_uploadTimer.start(vx::platform::ScaledIntervalMs(UploadTimerMs));
    }
    return true;
}

void BatchEngine::RebootDevices() { post(CmdReboot, true); }
void BatchEngine::FullRestore() { post(CmdFullRestore, true); }
bool BatchEngine::SyncTime() { return post(CmdTimeSync, false); }
void BatchEngine::SimpleRestore() { post(CmdSimpleRestore, true); }

QString BatchEngine::ChooseUploadFile()
{
    const bool audio = m_access.state().uploadTypeIndex.load() == vx::access::UploadTypeAudio;
    return m_access.port().prompts().chooseOpenFile(QString(), UploadFileFilter(audio));
}

void BatchEngine::StartUpload(const QString& path)
{
    const bool audio = m_access.state().uploadTypeIndex.load() == vx::access::UploadTypeAudio;
    const std::optional<std::string> send = PrepareUploadFile(path, audio, m_access.port().prompts());
    if (send)
        post(CmdUpload, true, *send, audio);
}

void BatchEngine::ApplySettingToTicked(DeviceSetting setting, const vx::settings::ConfigSettings& block)
{
    vx::platform::UserPrompts& prompts = m_access.port().prompts();
    const QString title = vx::res::LoadText(ids::AppTitle);
    m_access.BeginCommand();
    if (TickedRowCount(m_table) == 0) {
        prompts.showMessage(vx::res::LoadText(ids::SelectDeviceFirst), title);
        m_access.FinishCommand();
        return;
    }
    SettingDevices chosen = CollectSettingDevices(m_table, m_runList, m_access.rows());
    if (chosen.devices.empty()) {
        if (chosen.conflictSkipped)
            prompts.showMessage(vx::res::LoadText(ids::CfgConflictRefused), title);
        m_access.FinishCommand();
        return;
    }
    auto command = std::make_shared<Command>();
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
    const std::shared_ptr<UploadRun> upload = std::move(m_upload);
    if (upload)
        MarkUnconfirmedUploads(m_access, *upload);
    if (m_lockingCommands > 0)
        --m_lockingCommands;
    m_access.FinishCommand();
}

void BatchEngine::run(const vx::platform::ThreadMessage& message, std::stop_token stop)
{
    const std::shared_ptr<const Command> command = message.object<const Command>();
    if (!command)
        return;
    const MaintenanceContext context{m_access, m_lists, stop};
    CommandCounts counts;
    switch (message.code) {
    case CmdReboot:
        counts = RunReboot(context, command->devices);
        if (!stop.stop_requested())
            PostCounts<RebootFinishedEvent>(m_access, counts);
        break;
    case CmdTimeSync:
        counts = RunTimeSync(context, command->devices);
        if (!stop.stop_requested())
            PostCounts<TimeSyncFinishedEvent>(m_access, counts);
        break;
    case CmdSimpleRestore:
        counts = RunSimpleRestore(context, command->devices);
        if (!stop.stop_requested())
            PostCounts<RestoreFinishedEvent>(m_access, counts);
        break;
    case CmdFullRestore:
        counts = RunFullRestore(context, command->devices, command->rowCount);
        if (!stop.stop_requested())
            PostCounts<RestoreFinishedEvent>(m_access, counts);
        break;
    case CmdDeviceSetting: {
        const vx::config::RunContext settingRun{m_access, *command->block, stop};
        const int accepted = SendSettingToDevices(settingRun, command->devices, SectionOf(command->setting));
        counts = {accepted, static_cast<int>(command->devices.size()) - accepted};
        if (!stop.stop_requested())
            PostCounts<DeviceSettingFinishedEvent>(m_access, counts);
        break;
    }
    case CmdUpload:
        // The outcomes arrive through the transfer events; the upload timer ends the command.
        if (command->upload)
            RunUpload(context, *command->upload);
        break;
    default:
        break;
    }
}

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
        break; // each row shows its outcome; there is no summary
    default:
        return false;
    }
    if (failures > 0 && title != 0)
        ShowBatchSummary(m_access.port().prompts(), title, successes, failures);
    if (code == MsgTimeSyncFinished) {
        // It never locked the controls: give them back only with a summary, and only when no
        // command waiting behind it holds them.
        if (failures > 0 && m_lockingCommands == 0)
            m_access.FinishCommand();
        return true;
    }
    if (m_lockingCommands > 0)
        --m_lockingCommands;
    m_access.FinishCommand();
    return true;
}

} // namespace vx::batch

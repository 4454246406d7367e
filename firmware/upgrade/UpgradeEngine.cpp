/*
 * Drives an upgrade run over the ticked devices. OneKeyUpgrade or DirectoryUpgrade fix the package
 * source, and StartUpgrade resets each device and posts it to the event thread. There the device
 * logs in and its version is read, and it is queued for the submit watcher, which chooses and
 * sends the package. The progress watcher then follows the transfer, and the camera's reply
 * accepts or refuses the file. The verify watcher logs accepted devices out and back in after
 * LogoutDelayMs, and the version read after the restart, with the identity watcher's read when
 * read-back is on, decides each device. checkCompletion posts UpgradeFinishedEvent once, when
 * every device, ONVIF ones included, has a result.
 */
#include "firmware/upgrade/UpgradeEngine.h"

#include "access/AccessHandlers.h"
#include "access/AnsiText.h"
#include "access/DeviceAccess.h"
#include "access/EventMessages.h"
#include "access/ReadBackText.h"
#include "batch/AddressAssignment.h"
#include "discovery/DeviceSearch.h"
#include "discovery/DiscoveryCore.h"
#include "firmware/upgrade/RestartCheck.h"
#include "firmware/upgrade/UpgradeEvents.h"
#include "firmware/upgrade/UpgradeSelection.h"
#include "firmware/upgrade/UpgradeRows.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <utility>

namespace vx::upgrade {
namespace {

using vx::access::DeviceAccess;
using vx::res::LoadText;

// Relies on the DeviceStage order: every stage from UpgradeFirst through UpgradeRestarting counts
// as in the upgrade.
bool InUpgradeStage(const DeviceRecord& device)
{
    const DeviceStage stage = device.stage.load();
    return stage >= DeviceStage::UpgradeFirst && stage <= DeviceStage::UpgradeRestarting;
}

// The watchers subtract ticks as uint32_t, so an elapsed time stays right when the counter wraps.
uint32_t Now()
{
    return vx::platform::GetTickCount();
}

// The SDK takes paths in the system code page.
std::string SdkPath(const std::string& nativePath)
{
    // decodeName turns the locally encoded path back into a QString before ToAnsi converts it.
    return vx::access::ToAnsi(QFile::decodeName(QByteArray::fromStdString(nativePath)));
}

} // namespace

// The four watchers are only built here; none runs until start().
UpgradeEngine::UpgradeEngine(DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                             vx::batch::AddressAssignment& addresses)
    : m_access(access)
    , m_discovery(discovery)
    , m_addresses(addresses)
    , m_onvif(access, m_checks, [this] { checkCompletion(); })
    , m_submitWatcher("upgrade-submit", [this](std::stop_token) { return submitPass(); })
    , m_progressWatcher("upgrade-progress", [this](std::stop_token) { return progressPass(); })
    , m_verifyWatcher("upgrade-verify", [this](std::stop_token) { return verifyPass(); })
    , m_identityWatcher("upgrade-identity", [this](std::stop_token stop) { return identityPass(stop); })
{
    // The hook empties every per-run list, so queued work for records that are forgotten is not
    // carried on.
    registerHandlers();
    m_access.addForgetRecordsHook([this] {
        m_transfer.clear();
        m_submitQueue.clear();
        m_progressQueue.clear();
        m_verifyWait.clear();
        m_identityWait.clear();
        m_sentVersions.clear();
        m_onvif.forget();
        std::vector<AcceptedDevice> dropped;
        std::lock_guard guard(m_acceptedLock);
        // Swapped out under the lock; the dropped entries are destroyed after the guard is
        // released.
        dropped.swap(m_accepted);
    });
}

// Stopping in the destructor keeps a watcher thread from calling into a destroyed engine.
UpgradeEngine::~UpgradeEngine() { stop(); }

void UpgradeEngine::start()
{
    m_submitWatcher.start();
    m_progressWatcher.start();
    m_verifyWatcher.start();
    m_identityWatcher.start();
}

void UpgradeEngine::stop()
{
    m_submitWatcher.stop();
    m_progressWatcher.stop();
    m_verifyWatcher.stop();
    m_identityWatcher.stop();
    // The ONVIF part stops after the four watchers.
    m_onvif.stop();
}

void UpgradeEngine::registerHandlers()
{
    vx::access::MessageRouter& messages = m_access.messages();
    // A start message without a device is still claimed (true).
    messages.add(MsgStartDevice, [this](const vx::platform::ThreadMessage& message, std::stop_token) {
        if (const DevicePtr device = message.object<DeviceRecord>())
            onStartDevice(device);
        return true;
    });
    messages.add(vx::access::MsgLoginFinished,
                 [this](const vx::platform::ThreadMessage& message, std::stop_token) { return onLoginFinished(message); });
    messages.add(vx::access::MsgVersionDone, [this](const vx::platform::ThreadMessage& message, std::stop_token stop) {
        return onVersionDone(message, stop);
    });
    messages.add(MsgSubmitFinished, [this](const vx::platform::ThreadMessage& message, std::stop_token) {
        if (const SubmitRequestPtr request = message.object<SubmitRequest>())
            onSubmitFinished(request);
        return true;
    });
    // Adapts a member handler taking an int: the handle travels in wParam, where onTransferEvent
    // and onUpgradeReply put it.
    const auto byHandle = [this](void (UpgradeEngine::*handler)(int)) {
        return [this, handler](const vx::platform::ThreadMessage& message, std::stop_token) {
            (this->*handler)(static_cast<int>(message.wParam));
            return true;
        };
    };
    messages.add(MsgUploadComplete, byHandle(&UpgradeEngine::onUploadComplete));
    messages.add(MsgUploadFailed, byHandle(&UpgradeEngine::onUploadFailed));
    messages.add(MsgFileAccepted, byHandle(&UpgradeEngine::onFileAccepted));
    messages.add(MsgFileRefused, byHandle(&UpgradeEngine::onFileRefused));

    // These arrive on SDK callback threads and are forwarded to the event thread as upload
    // messages.
    m_access.statusEvents().add(vx::access::EventTransferFinished,
                                [this](int handle) { return onTransferEvent(handle, MsgUploadComplete); });
    m_access.statusEvents().add(vx::access::EventTransferFailed,
                                [this](int handle) { return onTransferEvent(handle, MsgUploadFailed); });
    m_access.replies().add(IP_NET_DVR_UPGRADE_REPLY,
                           [this](int handle, const vx::access::ReplyCommand& reply, const char*) {
                               return onUpgradeReply(handle, reply.refused);
                           });
}

// ---- starting ----------------------------------------------------------------------------

void UpgradeEngine::OneKeyUpgrade(const QString& file)
{
    // A press while another command holds the controls is ignored (the button is disabled).
    if (m_access.state().busy.load() != 0)
        return;
    vx::access::WindowPort& port = m_access.port();
    vx::platform::UserPrompts& prompts = port.prompts();
    if (file.isEmpty()) {
        prompts.showMessage(LoadText(ids::SelectUpgradeFile), LoadText(ids::AppTitle));
        return;
    }
    vx::discovery::AdapterList& adapters = m_discovery.adapters();
    std::string adapterAddress;
    if (adapters.empty()) {
        prompts.showMessage(LoadText(ids::NoValidAdapter), LoadText(ids::ErrorTitle));
        return;
    }
    // With one adapter its address is used without asking; with several, the user's choice is
    // needed.
    if (adapters.size() == 1) {
        adapterAddress = adapters.address(0);
    } else {
        const int choice = port.selectedAdapterIndex();
        // A choice index of 0 or less is refused.
        if (choice <= 0) {
            prompts.showMessage(LoadText(ids::NoValidAdapter), LoadText(ids::ChooseOneAdapter));
            return;
        }
        const int found = adapters.findByAddress(vx::discovery::AddressOfChoice(port.adapterChoiceText(choice)));
        // No adapter holds the chosen address: the search's own address is kept.
        adapterAddress = found >= 0 ? adapters.address(found) : m_discovery.search().state().searchAddress;
        // The chosen adapter was found but reports no address.
        if (found >= 0 && adapterAddress.empty()) {
            prompts.showMessage(LoadText(ids::AdapterAddressFailed), LoadText(ids::AppTitle));
            return;
        }
    }
    {
        std::lock_guard guard(m_sourceLock);
        // Stored in the local 8-bit encoding; SdkPath converts it again when the package is sent.
        m_file = QFile::encodeName(file).toStdString();
    }
    // The command is marked busy before readdressing; StartUpgrade runs only when the readdressing
    // calls back.
    m_access.BeginCommand();
    m_addresses.ReaddressForUpgrade(adapterAddress, [this] { StartUpgrade(UpgradeMode::File); });
}

void UpgradeEngine::DirectoryUpgrade(const QString& folder)
{
    if (m_access.state().busy.load() != 0)
        return;
    vx::platform::UserPrompts& prompts = m_access.port().prompts();
    if (folder.isEmpty()) {
        prompts.showMessage(LoadText(ids::SelectUpgradeDirectory), LoadText(ids::AppTitle));
        return;
    }
    std::vector<FirmwareFile> files = ScanFirmwareDirectory(QFile::encodeName(folder).toStdString());
    if (files.empty()) {
        prompts.showMessage(LoadText(ids::NoFirmwareInDirectory), LoadText(ids::AppTitle));
        return;
    }
    // The scanned list is narrowed before it is stored for choosePackage.
    KeepNewestPerPlatform(files);
    {
        std::lock_guard guard(m_sourceLock);
        m_directoryFiles = std::move(files);
    }
    m_access.BeginCommand();
    // Unlike a single file, a folder run starts at once, with no readdressing.
    StartUpgrade(UpgradeMode::Directory);
}

void UpgradeEngine::StartUpgrade(UpgradeMode mode)
{
    vx::discovery::DeviceTable& table = m_discovery.table();
    std::vector<DevicePtr> ticked;
    for (int row = 0; row < table.RowCount(); ++row)
        if (table.IsTicked(row))
            if (DevicePtr device = table.RowDevice(row))
                ticked.push_back(std::move(device));
    if (ticked.empty()) {
        m_access.port().prompts().showMessage(LoadText(ids::SelectDeviceFirst), LoadText(ids::AppTitle));
        // Pairs with the BeginCommand of OneKeyUpgrade or DirectoryUpgrade.
        m_access.FinishCommand();
        return;
    }
    {
        std::lock_guard guard(m_outcomesLock);
        // The ledger is built over every ticked device, ONVIF ones included, so the skips below
        // are recorded in it.
        m_outcomes = std::make_shared<vx::access::OutcomeLedger>(vx::access::CommandKind::Upgrade, ticked);
    }
    // An ONVIF device gets the chosen file through its own device service (OnvifUpgrade.h);
    // the choice out of a folder by platform is our packages' and has no ONVIF form: there it
    // is left out, as not supported.
    const auto split = std::stable_partition(ticked.begin(), ticked.end(),
                                             [](const DevicePtr& d) { return d->transport != Transport::Onvif; });
    // stable_partition keeps table order within each group. Example: [A onvif, B, C onvif] becomes
    // [B, A, C], so B is kept and [A, C] go to the ONVIF part.
    std::vector<DevicePtr> onvif(split, ticked.end());
    ticked.erase(split, ticked.end());
    if (mode == UpgradeMode::Directory) {
        for (const DevicePtr& device : onvif) {
            m_outcomes->skip(device, vx::access::OutcomeReason::NotSupported);
            m_access.rows().reportStatus(device, LoadText(ids::AllNetworkUnsupported));
        }
        onvif.clear();
    }
    // Every device was skipped: the command ends here with the skips as its outcomes.
    if (ticked.empty() && onvif.empty()) {
        vx::access::PostCommandEnded(m_access.port(), *m_outcomes);
        m_access.FinishCommand();
        return;
    }
    m_transfer.clear();
    m_submitQueue.clear();
    m_verifyWait.clear();
    m_identityWait.clear();
    // Clearing the package cache makes this run read its files afresh.
    m_checks.clear();
    m_sentVersions.clear();
    // Reset so this run's completion can be posted once.
    m_finishPosted.store(false);
    // Both parts of the run are pending and listed before either can finish a device, so the
    // completion waits for all of them.
    const vx::access::RowUpdatePoster& rows = m_access.rows();
    for (const DevicePtr& device : ticked) {
        device->stage.store(DeviceStage::UpgradeLogin);
        device->upgradeSubstate.store(VerifyState::Waiting);
        device->upgradeTick.store(0);
        device->upgradeErrorReported.store(false);
        device->upgradeMode.store(mode);
        // A file upload of a batch leaves its mark; the package's transfer events are the upgrade's.
        device->uploadKind.store(0);
        ResetUpgradeResult(device, rows);
        // Every device is listed before any MsgStartDevice is posted, so IsUpgradeComplete cannot
        // see a partial list.
        m_transfer.append(device);
    }
    std::string file;
    {
        std::lock_guard guard(m_sourceLock);
        file = m_file;
    }
    m_onvif.start(std::move(onvif), std::move(file), m_outcomes);
    for (const DevicePtr& device : ticked)
        m_access.postToEventThread(MsgStartDevice, device);
}

// ---- event thread ------------------------------------------------------------------------

void UpgradeEngine::onStartDevice(const DevicePtr& device)
{
    // A device with a session skips the login; with its version already recorded, it goes straight
    // to submission.
    if (HasSession(*device)) {
        if (!RecordText(*device, device->currentVersion).empty())
            queueSubmit(device);
        else if (m_access.QueueVersionRequest(device, vx::access::VersionKind::BeforeUpgrade) != 0)
            checkCompletion();
        return;
    }
    report(device, LoadText(ids::UpgradeLoggingIn));
    step(device, steps::Login, vx::access::StepState::Started);
    // A login that cannot be queued ends the device at the Login step.
    if (m_access.QueueLogin(device) != 0) {
        failDevice(device, steps::Login);
        checkCompletion();
    }
}

bool UpgradeEngine::onLoginFinished(const vx::platform::ThreadMessage& message)
{
    const vx::access::LoginRequestPtr request = message.object<vx::access::LoginRequest>();
    // A login for a device outside this run is not claimed.
    if (!request || !request->device || !m_transfer.contains(request->device))
        return false;
    const DevicePtr& device = request->device;
    const DeviceStage stage = device->stage.load();
    const int handle = request->handle.load();
    // A handle or outcome of 0 or less is a failed login. A restarting device fails at
    // RestartLogin, any earlier upgrade stage at Login, and a device below UpgradeLogin gets no
    // failure.
    if (handle <= 0 || request->outcome.load() <= 0) {
        if (stage >= DeviceStage::UpgradeLogin)
            endDevice(device, ids::LoginFailed,
                      stage == DeviceStage::UpgradeRestarting ? steps::RestartLogin : steps::Login);
        return true;
    }
    device->sessionHandle.store(handle);
    device->loginState.store(LoginState::LoggedIn);
    report(device, LoadText(ids::LoginSucceeded));
    // The stage, cast by value, is passed as the version kind, so the read is either the one
    // before the upgrade or the one after the restart.
    if (InUpgradeStage(*device) &&
        m_access.QueueVersionRequest(device, static_cast<vx::access::VersionKind>(stage)) != 0 &&
        stage >= DeviceStage::UpgradeLogin)
        checkCompletion();
    return true;
}

bool UpgradeEngine::onVersionDone(const vx::platform::ThreadMessage& message, std::stop_token stop)
{
    const vx::access::VersionRequestPtr request = message.object<vx::access::VersionRequest>();
    // Version reads for the search belong to other handlers.
    if (!request || request->kind == vx::access::VersionKind::AfterSearch)
        return false;
    const DevicePtr& device = request->device;
    const vx::access::RowUpdatePoster& rows = m_access.rows();
    if (request->state.load() != vx::access::VersionRequest::Answered) {
        const DeviceStage stage = device->stage.load();
        // Only the two stages that wait for a version record a failure; the read failure is
        // reported in either case.
        if (stage == DeviceStage::UpgradeLogin || stage == DeviceStage::UpgradeRestarting)
            failDevice(device, stage == DeviceStage::UpgradeRestarting ? steps::VersionAfter : steps::VersionBefore);
        report(device, LoadText(ids::VersionReadFailed));
        checkCompletion();
        return true;
    }
    const std::string version(vx::platform::FieldText(request->version));
    report(device, vx::access::FromAnsi(version));
    // The version before goes to currentVersion and leads to submission; any other kind is the
    // version after the restart and leads to the verdict.
    if (request->kind == vx::access::VersionKind::BeforeUpgrade) {
        SetRecordText(*device, device->currentVersion, version);
        rows.postCellText(device, vx::access::CurrentVersionColumn, vx::access::FromAnsi(version));
        queueSubmit(device);
        return true;
    }
    SetRecordText(*device, device->newVersion, version);
    rows.postCellText(device, vx::access::NewVersionColumn, vx::access::FromAnsi(version));
    // No pause before the verdict: this is the event thread, and 50 ms per camera there held a
    // hundred cameras back by five seconds.
    judgeRestart(device, version);
    return true;
}

void UpgradeEngine::onSubmitFinished(const SubmitRequestPtr& request)
{
    const DevicePtr& device = request->device;
    if (request->outcome.load() == SubmitRequest::Submitted) {
        // The package is on its way: the submission is done, the transfer has begun.
        step(device, steps::Upload, vx::access::StepState::Started);
        // lastIncrease starts at submission, so a transfer that never shows progress fails after
        // StallMs.
        auto progress = std::make_shared<ProgressRequest>();
        progress->device = device;
        progress->handle = device->sessionHandle.load();
        progress->lastIncrease = Now();
        m_progressQueue.append(std::move(progress));
        return;
    }
    // A package that did not suit the camera was said by the package check.
    const bool packageRefused = device->upgradeErrorReported.exchange(false);
    failDevice(device, packageRefused ? steps::Package : steps::Submit);
    if (!packageRefused)
        report(device, LoadText(ids::SubmitFailed));
    checkCompletion();
}

void UpgradeEngine::onUploadComplete(int handle)
{
    // A handle with no progress request, such as one already dropped after a stall, is ignored.
    const ProgressRequestPtr request = progressOf(handle);
    if (!request)
        return;
    const DevicePtr& device = request->device;
    request->finishMark.store(ProgressRequest::Complete);
    // The camera's verdict may have been handled already: it stays the last word in the row.
    if (device->upgradeSubstate.load() != VerifyState::Waiting)
        return;
    device->upgradeTick.store(Now());
    m_verifyWait.append(device);
    report(device, LoadText(ids::UploadCompleteVerifying));
    step(device, steps::Verify, vx::access::StepState::Started);
}

void UpgradeEngine::onUploadFailed(int handle)
{
    const ProgressRequestPtr request = progressOf(handle);
    if (!request)
        return;
    // The mark lets progressPass drop the request on its next pass.
    request->finishMark.store(ProgressRequest::Failed);
    endDevice(request->device, ids::UploadFileFailed, steps::Upload);
}

void UpgradeEngine::onFileAccepted(int handle)
{
    const DevicePtr device = m_transfer.findByHandle(handle);
    // replace succeeds only from Waiting, so only the first of accept, refuse and timeout takes
    // effect, and a late reply changes nothing.
    if (!device || !device->upgradeSubstate.replace(VerifyState::Waiting, VerifyState::Accepted))
        return;
    // The logout follows LogoutDelayMs later on the verify watcher, so a burst of acceptances
    // never holds the event thread.
    std::lock_guard guard(m_acceptedLock);
    m_accepted.push_back({device, Now()});
}

void UpgradeEngine::onFileRefused(int handle)
{
    const DevicePtr device = m_transfer.findByHandle(handle);
    if (!device || !device->upgradeSubstate.replace(VerifyState::Waiting, VerifyState::Refused))
        return;
    endDevice(device, ids::FileRefused, steps::Verify);
}

// ---- SDK callback threads ----------------------------------------------------------------

bool UpgradeEngine::onTransferEvent(int handle, uint32_t message)
{
    const DevicePtr device = m_transfer.findByHandle(handle);
    // Events for a device whose uploadKind is 2, or that is not at UpgradeLogin, are left
    // unclaimed.
    if (!device || device->uploadKind.load() == 2 || device->stage.load() != DeviceStage::UpgradeLogin)
        return false;
    // submitPass holds this lock from the send until MsgSubmitFinished is posted, so the upload
    // message is queued after it, and onSubmitFinished creates the progress request before
    // onUploadComplete looks it up.
    std::lock_guard guard(m_submitLock);
    m_access.postToEventThread(message, {}, static_cast<uintptr_t>(handle));
    return true;
}

bool UpgradeEngine::onUpgradeReply(int handle, bool refused)
{
    // Replies for handles outside this run are left unclaimed.
    if (!m_transfer.findByHandle(handle))
        return false;
    m_access.postToEventThread(refused ? MsgFileRefused : MsgFileAccepted, {}, static_cast<uintptr_t>(handle));
    return true;
}

// ---- watchers ----------------------------------------------------------------------------

UpgradeChoice UpgradeEngine::choosePackage(const DevicePtr& device)
{
    const CameraFirmware camera{RecordText(*device, device->fsIdentify), RecordText(*device, device->currentVersion)};
    UpgradeChoice choice;
    if (device->upgradeMode.load() == UpgradeMode::File) {
        std::string file;
        {
            std::lock_guard guard(m_sourceLock);
            file = m_file;
        }
        // Through m_checks, each file is read once for all cameras of the run.
        choice = ChooseFile(file, m_checks.lookup(file), camera);
    } else {
        // The paths are copied under the source lock and looked up after it is released, so file
        // reads never hold it.
        std::vector<std::pair<std::string, PackageLookup>> files;
        {
            std::lock_guard guard(m_sourceLock);
            for (const FirmwareFile& entry : m_directoryFiles)
                files.emplace_back(entry.path, PackageLookup{});
        }
        for (auto& [path, lookup] : files)
            lookup = m_checks.lookup(path);
        choice = ChooseFromDirectory(files, camera);
    }
    // A non-zero textId is the package check's own message; the flag tells onSubmitFinished that
    // the failure has already been reported.
    if (choice.textId != 0) {
        report(device, LoadText(choice.textId));
        device->upgradeErrorReported.store(true);
    }
    return choice;
}

int UpgradeEngine::sendPackage(const DevicePtr& device, const UpgradeChoice& choice)
{
    // A non-zero code from the choice is passed through, so submitPass tries again later.
    if (choice.code != 0)
        return choice.code;
    // Nothing was selected: the device ends instead of being sent an empty path.
    if (choice.path.empty())
        return -1;
    // Recorded before the package goes out, so it is there whatever the upload does next.
    m_sentVersions.record(device, choice.version);
    // Returns 0 when the SDK takes the package and -2 otherwise.
    return IP_NET_DVR_Upgrade(device->sessionHandle.load(), SdkPath(choice.path).c_str()) == 0 ? 0 : -2;
}

// One submission attempt, without the queue or the submit lock.
int UpgradeEngine::UpgradeOne(const DevicePtr& device)
{
    return sendPackage(device, choosePackage(device));
}

uint32_t UpgradeEngine::submitPass()
{
    // Works on a snapshot, so requests added during the pass wait for the next one.
    for (const SubmitRequestPtr& request : m_submitQueue.snapshot()) {
        // Requests left when stopping stay queued.
        if (m_access.stopping())
            break;
        ++request->attempts;
        int outcome = SubmitRequest::Failed;
        // The package goes out and its submission is announced under the submit lock, so the
        // transfer's end (a small package on a fast link) is always handled after it. The
        // package is read and checked before, outside the lock.
        std::unique_lock guard(m_submitLock, std::defer_lock);
        // Once the attempts pass MaxAttempts nothing is sent and the request ends as Failed.
        // Example: with MaxAttempts 3, the fourth pass ends it.
        if (request->attempts <= SubmitRequest::MaxAttempts) {
            const UpgradeChoice choice = choosePackage(request->device);
            guard.lock();
            const int result = sendPackage(request->device, choice);
            // Any failure other than "nothing selected" keeps the request queued for another
            // attempt SubmitPeriodMs later; -1 ends it at once.
            if (result != 0 && result != -1)
                continue;
            outcome = result == 0 ? SubmitRequest::Submitted : SubmitRequest::Failed;
        }
        request->outcome.store(outcome);
        // The finish is posted only by the pass that removed the request, so a request already
        // taken off the queue is not reported.
        if (m_submitQueue.remove(request))
            m_access.postToEventThread(MsgSubmitFinished, request);
    }
    return SubmitPeriodMs;
}

uint32_t UpgradeEngine::progressPass()
{
    const std::vector<ProgressRequestPtr> requests = m_progressQueue.snapshot();
    // With nothing to watch, the watcher waits IdlePeriodMs before looking again.
    if (requests.empty())
        return IdlePeriodMs;
    for (const ProgressRequestPtr& request : requests) {
        // Requests finished by an upload event or a stall are dropped here.
        if (request->finishMark.load() != ProgressRequest::Running) {
            m_progressQueue.remove(request);
            continue;
        }
        const int state = IP_NET_DVR_GetUpgradeState(request->handle);
        // A non-zero state is used in place of the progress value.
        const int value = state != 0 ? state : IP_NET_DVR_GetUpgradeProgress(request->handle);
        const uint32_t now = Now();
        // Only a rise counts. Example: lastValue 40 and readings of 40, or of 0, leave
        // lastIncrease unchanged until StallMs has passed, and then the device fails.
        if (value > 0 && value > request->lastValue) {
            request->lastValue = value;
            request->lastIncrease = now;
            // Checked again because the event thread may have finished the request since the check
            // above.
            if (request->finishMark.load() == ProgressRequest::Running)
                report(request->device, UploadProgressText(value));
        } else if (now - request->lastIncrease >= ProgressRequest::StallMs) {
            // Removed first: the transfer's own failure event finds nothing to end twice.
            if (!m_progressQueue.remove(request))
                continue;
            request->finishMark.store(ProgressRequest::Failed);
            endDevice(request->device, ids::ProgressFailed, steps::Upload);
        }
    }
    return WatchPeriodMs;
}

uint32_t UpgradeEngine::verifyPass()
{
    const uint32_t now = Now();
    std::vector<DevicePtr> restart;
    {
        std::lock_guard guard(m_acceptedLock);
        // Devices accepted less than LogoutDelayMs ago stay at the front; those due move to the
        // back and are taken out.
        const auto due = std::stable_partition(m_accepted.begin(), m_accepted.end(), [now](const AcceptedDevice& a) {
            return now - a.tick < LogoutDelayMs;
        });
        for (auto it = due; it != m_accepted.end(); ++it)
            restart.push_back(it->device);
        m_accepted.erase(due, m_accepted.end());
    }
    // The restart logins run after the accepted lock is released.
    for (const DevicePtr& device : restart)
        restartLogin(device);

    const std::vector<DevicePtr> waiting = m_verifyWait.snapshot();
    for (const DevicePtr& device : waiting) {
        const VerifyState state = device->upgradeSubstate.load();
        // A device the camera has already answered for needs no timeout.
        if (state == VerifyState::Accepted || state == VerifyState::Refused) {
            m_verifyWait.remove(device);
            continue;
        }
        const uint32_t elapsed = now - device->upgradeTick.load();
        if (elapsed < VerifyLimitMs) {
            // The elapsed time is shown in whole seconds. Example: 12500 ms shows as 12(s).
            report(device, QStringLiteral("%1 %2(s)").arg(LoadText(ids::UploadCompleteVerifying)).arg(elapsed / 1000));
            continue;
        }
        // Fails when the camera's reply won the race; that reply then decides the device.
        if (!device->upgradeSubstate.replace(VerifyState::Waiting, VerifyState::TimedOut))
            continue;
        m_verifyWait.remove(device);
        endDevice(device, ids::VerifyTimeout, steps::Verify);
    }
    // The pass is idle only when neither verify list nor accepted list holds anything.
    std::lock_guard guard(m_acceptedLock);
    return waiting.empty() && m_accepted.empty() ? IdlePeriodMs : WatchPeriodMs;
}

uint32_t UpgradeEngine::identityPass(std::stop_token stop)
{
    // Every read of the pass leaves first, then the answers are taken: cameras that came back
    // together are judged in the time of the slowest answer, not of all answers one after another.
    std::vector<std::pair<DevicePtr, vx::access::ReadBackBox::Ticket>> reads;
    for (const DevicePtr& device : m_identityWait.snapshot()) {
        // A device that a table clear or a new run took off the list meanwhile is not checked.
        if (m_identityWait.remove(device))
            reads.emplace_back(device, m_access.readBacks().send(device->sessionHandle.load(),
                                                                  vx::access::ReadDeviceInfo, vx::access::ReadBackWaitMs));
    }
    for (const auto& [device, ticket] : reads) {
        // Each wait can be cut short by the stop token.
        const vx::access::ReadAnswer answer = m_access.readBacks().await(ticket, stop);
        // Closing: the device keeps no verdict rather than one the camera never gave.
        if (!stop.stop_requested())
            concludeRestart(device, answer);
    }
    return IdentityPeriodMs;
}

// ---- the restart checked -------------------------------------------------------------------

void UpgradeEngine::judgeRestart(const DevicePtr& device, const std::string& versionAfter)
{
    // With read-back on, the identity watcher is woken so the read does not wait a full
    // IdentityPeriodMs.
    if (m_access.readBackOn()) {
        // The read waits for the camera's answer: the identity watcher does it.
        step(device, steps::Identity, vx::access::StepState::Started);
        m_identityWait.append(device);
        m_identityWatcher.wake();
        return;
    }
    // Without read-back only the version before and after are compared: no package version is
    // given and the identity is not checked.
    if (VersionShowsUpgrade(versionAfter, RecordText(*device, device->currentVersion), {}))
        succeedDevice(device, false);
    else
        endDevice(device, ids::VersionsEqual, steps::VersionCompare);
}

void UpgradeEngine::concludeRestart(const DevicePtr& device, const vx::access::ReadAnswer& answer)
{
    RestartExpectation expected;
    expected.serial = RecordText(*device, device->serialNumber);
    expected.mac = RecordText(*device, device->macAddress);
    expected.versionBefore = RecordText(*device, device->currentVersion);
    expected.packageVersion = m_sentVersions.of(device);
    const RestartVerdict verdict = JudgeRestartedCamera(answer, expected, RecordText(*device, device->newVersion));
    // When the identity passed (a verdict of success or of VersionCompare), its step is closed
    // here; a failed identity is closed below as the verdict's step.
    if (verdict.step != steps::Identity)
        step(device, steps::Identity, vx::access::StepState::Done);
    if (verdict.verified) {
        succeedDevice(device, true);
        return;
    }
    // Recorded as a difference with step and attribute rather than as a plain failure.
    if (const std::shared_ptr<vx::access::OutcomeLedger> outcomes = ledger())
        outcomes->differs(device, verdict.step, verdict.attribute);
    step(device, verdict.step, vx::access::StepState::Done);
    device->result.store(CommandResult::Failure);
    // An empty attribute gives the text for an unanswered read.
    report(device, vx::access::ReadBackFailureText(verdict.attribute));
    checkCompletion();
}

void UpgradeEngine::succeedDevice(const DevicePtr& device, bool verified)
{
    // verified is true only on the identity-checked path of concludeRestart.
    report(device, LoadText(ids::UpgradeSucceeded));
    if (const std::shared_ptr<vx::access::OutcomeLedger> outcomes = ledger()) {
        if (verified)
            outcomes->verified(device);
        else
            outcomes->succeed(device);
    }
    step(device, steps::VersionCompare, vx::access::StepState::Done);
    device->result.store(CommandResult::Success);
    checkCompletion();
}

// ---- helpers -----------------------------------------------------------------------------

void UpgradeEngine::restartLogin(const DevicePtr& device)
{
    // Logging out first makes the next login a new session. The UpgradeRestarting stage makes
    // onLoginFinished and onVersionDone treat the answers that follow as after the restart.
    m_access.Logout(device);
    device->stage.store(DeviceStage::UpgradeRestarting);
    report(device, LoadText(ids::Upgrading));
    step(device, steps::RestartLogin, vx::access::StepState::Started);
    if (m_access.QueueLogin(device) != 0) {
        failDevice(device, steps::RestartLogin);
        checkCompletion();
    }
}

void UpgradeEngine::queueSubmit(const DevicePtr& device)
{
    // The Submit step starts when the device is queued, not when the package is sent.
    step(device, steps::Submit, vx::access::StepState::Started);
    auto request = std::make_shared<SubmitRequest>();
    request->device = device;
    m_submitQueue.append(std::move(request));
    // Submitted now rather than at the next pass: each camera's transfer starts as soon as its
    // version is known, while the others still log in. A failed send is tried again a pass later.
    m_submitWatcher.wake();
}

void UpgradeEngine::endDevice(const DevicePtr& device, uint32_t textId, std::string_view step)
{
    // Records the failure, shows its text and checks whether the run is complete.
    failDevice(device, step);
    report(device, LoadText(textId));
    checkCompletion();
}

void UpgradeEngine::failDevice(const DevicePtr& device, std::string_view failedStep)
{
    // No ledger exists before the first run; only the step and the result are set then.
    if (const std::shared_ptr<vx::access::OutcomeLedger> outcomes = ledger())
        outcomes->fail(device, failedStep);
    step(device, failedStep, vx::access::StepState::Done);
    device->result.store(CommandResult::Failure);
}

void UpgradeEngine::step(const DevicePtr& device, std::string_view name, vx::access::StepState state)
{
    vx::access::PostCommandStep(m_access.port(), vx::access::CommandKind::Upgrade, device, name, state);
}

std::shared_ptr<vx::access::OutcomeLedger> UpgradeEngine::ledger() const
{
    // Returns a copy, so the caller keeps the ledger alive even if StartUpgrade replaces it
    // meanwhile.
    std::lock_guard guard(m_outcomesLock);
    return m_outcomes;
}

void UpgradeEngine::report(const DevicePtr& device, const QString& text)
{
    m_access.rows().reportStatus(device, text);
}

ProgressRequestPtr UpgradeEngine::progressOf(int handle) const
{
    // Handles of 0 or less match no request.
    if (handle <= 0)
        return nullptr;
    return m_progressQueue.findIf([handle](const ProgressRequestPtr& r) { return r->handle == handle; });
}

bool UpgradeEngine::IsUpgradeComplete() const
{
    // The ONVIF part must have decided all its devices as well.
    if (!m_onvif.allDecided())
        return false;
    // The transfer list's own lock is held while its items are read. An empty list, as in a run of
    // ONVIF devices only, counts as complete.
    std::lock_guard guard(m_transfer.lock());
    const std::vector<DevicePtr>& devices = m_transfer.itemsLocked();
    return std::all_of(devices.begin(), devices.end(),
                       [](const DevicePtr& d) { return d->result.load() != CommandResult::Pending; });
}

void UpgradeEngine::checkCompletion()
{
    // exchange lets only the first caller that finds the run complete post the event, whatever
    // thread it is on.
    if (!IsUpgradeComplete() || m_finishPosted.exchange(true))
        return;
    // Without an event target nothing is posted, and the flag stays set.
    if (QObject* target = m_access.port().eventTarget())
        vx::access::PostWindowEvent(target, new UpgradeFinishedEvent());
}

void UpgradeEngine::upgradeFinished()
{
    // The outcomes are known now; the address restore that follows ends the command.
    if (const std::shared_ptr<vx::access::OutcomeLedger> outcomes = ledger())
        vx::access::PostCommandEnded(m_access.port(), *outcomes);
    std::vector<vx::batch::UpgradedDevice> upgraded;
    for (const DevicePtr& device : m_transfer.snapshot()) {
        // Passes 1 for a success and 2 for any other result, along with whether the device was
        // upgraded from a folder.
        upgraded.push_back({device, device->result.load() == CommandResult::Success ? 1 : 2,
                            device->upgradeMode.load() == UpgradeMode::Directory});
        // A later login of the device is an ordinary one again (no restart delay, no 2025).
        device->stage.store(DeviceStage::None);
    }
    // The address restore that follows ends the command.
    m_addresses.RestoreAddressesAfterUpgrade(upgraded);
}

} // namespace vx::upgrade

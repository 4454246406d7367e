#include "config/ConfigTransport.h"

#include "access/CommandOutcome.h"
#include "access/DeviceAccess.h"
#include "access/RowUpdatePoster.h"
#include "config/CompactXml.h"
#include "config/ConfigCall.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

namespace vx::config {
namespace {

using vx::res::LoadText;

void Show(const RunContext& run, const DevicePtr& device, const QString& text)
{
    run.access.rows().reportStatus(device, text);
}

// The section's step, for a front end that shows progress without the row's texts.
void Step(const RunContext& run, const DevicePtr& device, const ConfigSection& section, vx::access::StepState state,
          int remainingSeconds = 0)
{
    vx::access::PostCommandStep(run.access.port(), run.kind, device, section.root, state, remainingSeconds);
}

QString Outcome(const QString& label, bool accepted)
{
    return label + LoadText(accepted ? ids::CfgSucceeded : ids::CfgFailed);
}

AtomicState<ReplyFlagState>& FlagOf(DeviceRecord& device, int code)
{
    return device.replyFlags[ReplyFlagIndex(code)];
}

// Resets the document's flag and hands the document to the SDK: the SDK's result.
int Send(const DevicePtr& device, const SectionDocument& document, size_t bufferSize)
{
    if (ReplyFlagIndex(document.code) >= 0)
        FlagOf(*device, document.code).store(ReplyFlagState::Waiting);
    const std::string text = CutToBuffer(document.text, bufferSize);
    return ConfigCall(device->sessionHandle.load(), document.code, text.c_str());
}

bool Accepted(DeviceRecord& device, int code)
{
    return FlagOf(device, code).load() == ReplyFlagState::Accepted;
}

void AfterAccepted(const RunContext& run, const DevicePtr& device, const ConfigSection& section, const QString& label)
{
    if (section.after == AfterSuccess::None)
        return;
    if (section.after == AfterSuccess::RebootCountdown)
        IP_NET_DVR_RebootDVR(device->sessionHandle.load());
    RestartCountdown(run, device, label);
    if (section.after == AfterSuccess::RebootCountdown && !run.stop.stop_requested()) {
        SetRecordText(*device, device->ipAddress, vx::platform::FieldText(run.block.lan.IPAddress));
        run.access.rows().postRowUpdate(device, vx::access::AddressColumn);
    }
}

// The time configuration, then (manual clock with "set time") the device time, whose result
// is not examined; the reply to the time configuration is awaited even after a refusal.
int SendClock(const RunContext& run, const DevicePtr& device, const ConfigSection& section,
              const SectionDocuments& documents, const QString& label)
{
    if (Send(device, documents.front(), section.bufferSize) != 0)
        Show(run, device, Outcome(label, false));
    for (size_t i = 1; i < documents.size(); ++i)
        Send(device, documents[i], section.bufferSize);
    WaitConfigReply(run, device, section.flag, label);
    vx::platform::Sleep(LabelPauseMs, run.stop);
    return Accepted(*device, section.code) ? 0 : -1;
}

// Capture volume (527) and playback volume (522), each as its switch says; the result is the
// last document's. A refused document shows its failure and the next one is still sent.
int SendVolume(const RunContext& run, const DevicePtr& device, const ConfigSection& section,
               const SectionDocuments& documents, const QString& label)
{
    int result = -1;
    for (const SectionDocument& document : documents) {
        if (run.stop.stop_requested())
            return -1;
        if (Send(device, document, section.bufferSize) != 0) {
            const bool playback = document.code != section.code;
            Show(run, device, Outcome(playback ? LoadText(ids::CfgVolumePlay) : label, false));
            vx::platform::Sleep(LabelPauseMs, run.stop);
            result = -1;
            continue;
        }
        WaitConfigReply(run, device, static_cast<ReplyFlag>(ReplyFlagIndex(document.code)), label);
        result = Accepted(*device, document.code) ? 0 : -1;
    }
    if (documents.empty())
        Show(run, device, Outcome(label, false));
    return result;
}

int SendSectionDocuments(const RunContext& run, const DevicePtr& device, const ConfigSection& section)
{
    const QString label = LoadText(section.label);
    Show(run, device, label);
    if (!vx::platform::Sleep(LabelPauseMs, run.stop))
        return -1;
    const SectionDocuments documents = BuildSection(run.block, section);
    if (section.flag == ReplyFlag::Volume)
        return SendVolume(run, device, section, documents, label);
    if (documents.empty())
        return -1;
    if (section.flag == ReplyFlag::Clock)
        return SendClock(run, device, section, documents, label);

    if (Send(device, documents.front(), section.bufferSize) != 0) {
        Show(run, device, Outcome(label, false));
        vx::platform::Sleep(LabelPauseMs, run.stop);
        return -1;
    }
    WaitConfigReply(run, device, section.flag, label);
    vx::platform::Sleep(LabelPauseMs, run.stop);
    const bool accepted = Accepted(*device, section.code);
    if (accepted)
        AfterAccepted(run, device, section, label);
    return accepted ? 0 : -1;
}

} // namespace

int ConfigLogin(const RunContext& run, const DevicePtr& device)
{
    if (!device)
        return -1;
    if (device->sessionHandle.load() > 0 && device->loginState.load() == LoginState::LoggedIn)
        return 0;
    device->sessionHandle.store(0);
    device->loginState.store(LoginState::None);
    Show(run, device, LoadText(ids::CfgLoggingIn));
    vx::access::LoginService& logins = run.access.logins();
    const vx::access::LoginRequestPtr request =
        logins.login(device, vx::access::LoginKind::Direct, LoginWaitMs);
    // The attempt returns once the camera has answered or was found unreachable (bounded by
    // the SDK); the stop ends the wait at once.
    while (request && !logins.wait(request, vx::access::LoginService::Until::Attempted, ReplyPollMs, run.stop))
        if (run.stop.stop_requested()) {
            logins.cancel(request);
            return -2;
        }
    if (!request || request->handle.load() <= 0) {
        Show(run, device, LoadText(ids::CfgLoginFailed));
        return -2;
    }
    const uint32_t start = vx::platform::GetTickCount();
    for (;;) {
        if (!vx::platform::Sleep(ReplyPollMs, run.stop)) {
            logins.cancel(request);
            return -2;
        }
        const int32_t outcome = request->outcome.load();
        // A decided login is in the record (with its session handle) once it has settled.
        if (outcome != vx::access::LoginRequest::Pending)
            logins.wait(request, vx::access::LoginService::Until::Settled, ReplyPollMs, run.stop);
        if (outcome == vx::access::LoginRequest::LoggedIn) {
            Show(run, device, LoadText(ids::CfgLoginSucceeded));
            return 0;
        }
        const uint32_t elapsed = vx::platform::GetTickCount() - start;
        // A refused login (wrong password, say) is as final as a timeout.
        if (outcome != vx::access::LoginRequest::Pending || elapsed > LoginWaitMs) {
            logins.cancel(request);
            Show(run, device, LoadText(ids::CfgLoginFailed));
            return -2;
        }
        Show(run, device, LoadText(ids::CfgLoginWaiting) + QString::number(elapsed / 1000) + QStringLiteral("s"));
    }
}

int SendConfigSection(const RunContext& run, const DevicePtr& device, const ConfigSection& section)
{
    Step(run, device, section, vx::access::StepState::Started);
    const int result = SendSectionDocuments(run, device, section);
    Step(run, device, section, vx::access::StepState::Done);
    return result;
}

void WaitConfigReply(const RunContext& run, const DevicePtr& device, ReplyFlag flag, const QString& label)
{
    const AtomicState<ReplyFlagState>& state = device->replyFlags[static_cast<int>(flag)];
    const uint32_t start = vx::platform::GetTickCount();
    for (;;) {
        const uint32_t elapsed = vx::platform::GetTickCount() - start;
        if (elapsed >= ReplyWaitMs)
            break;
        Show(run, device, label + QStringLiteral("...") + QString::number(elapsed / 1000) + QStringLiteral("s"));
        if (state.load() != ReplyFlagState::Waiting)
            break;
        Step(run, device, SectionOf(flag), vx::access::StepState::Waiting,
             static_cast<int>((ReplyWaitMs - elapsed + 999) / 1000));
        if (!vx::platform::Sleep(ReplyPollMs, run.stop))
            break;
    }
    Show(run, device, Outcome(label, state.load() == ReplyFlagState::Accepted));
}

std::optional<int> ReplyAnswer(const DeviceRecord& device, const ConfigSection& section)
{
    if (device.replyFlags[static_cast<int>(section.flag)].load() != ReplyFlagState::Refused)
        return std::nullopt;
    return -section.code;
}

void RestartCountdown(const RunContext& run, const DevicePtr& device, const QString& label)
{
    const QString restarting = LoadText(ids::CfgRestarting);
    for (int second = 1; second <= RestartCountdownSeconds; ++second) {
        Show(run, device, label + restarting + QString::number(second) + QStringLiteral("s"));
        if (!vx::platform::Sleep(1000, run.stop))
            return;
    }
}

} // namespace vx::config

#include "config/ConfigTransport.h"

#include "access/CommandOutcome.h"
#include "access/DeviceAccess.h"
#include "access/RowUpdatePoster.h"
#include "config/CompactXml.h"
#include "config/ConfigCall.h"
#include "config/SectionReadBack.h"
#include "access/ReadBackText.h"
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

// Resets the document's flag and hands the document to the SDK: the SDK's result. The text
// sent (cut to the buffer) is kept in `sent` for the read-back.
int Send(const DevicePtr& device, const SectionDocument& document, size_t bufferSize, SectionDocument& sent)
{
    if (ReplyFlagIndex(document.code) >= 0)
        FlagOf(*device, document.code).store(ReplyFlagState::Waiting);
    sent = SectionDocument{document.code, CutToBuffer(document.text, bufferSize)};
    return ConfigCall(device->sessionHandle.load(), document.code, sent.text.c_str());
}

bool Accepted(DeviceRecord& device, int code)
{
    return FlagOf(device, code).load() == ReplyFlagState::Accepted;
}

// With the read-back on: reads the accepted documents back into `result` and shows a
// difference in the row.
void ReadBack(const RunContext& run, const DevicePtr& device, const std::vector<SectionDocument>& written,
              SectionResult& result)
{
    if (!result.accepted || !run.access.readBackOn() || run.stop.stop_requested())
        return;
    // The camera's time: the pauses after the read-back keep their length.
    ReadBackResult read = run.waits.outside([&] { return ReadBackDocuments(run, device, written); });
    result.verification = read.verification;
    result.differing = std::move(read.differing);
    if (result.readBackFailed())
        Show(run, device, vx::access::ReadBackFailureText(result.differing));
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
// is not examined (nor read back); the reply to the time configuration is awaited even after
// a refusal.
SectionResult SendClock(const RunContext& run, const DevicePtr& device, const ConfigSection& section,
                        const SectionDocuments& documents, const QString& label)
{
    std::vector<SectionDocument> written(1);
    if (Send(device, documents.front(), section.bufferSize, written.front()) != 0)
        Show(run, device, Outcome(label, false));
    SectionDocument ignored;
    for (size_t i = 1; i < documents.size(); ++i)
        Send(device, documents[i], section.bufferSize, ignored);
    WaitConfigReply(run, device, section.flag, label);
    run.waits.pause(LabelPauseMs, run.stop);
    SectionResult result;
    result.accepted = Accepted(*device, section.code);
    ReadBack(run, device, written, result);
    return result;
}

// Capture volume (527) and playback volume (522), each as its switch says; the result is the
// last document's. A refused document shows its failure and the next one is still sent.
SectionResult SendVolume(const RunContext& run, const DevicePtr& device, const ConfigSection& section,
                         const SectionDocuments& documents, const QString& label)
{
    SectionResult result;
    std::vector<SectionDocument> written;
    for (const SectionDocument& document : documents) {
        if (run.stop.stop_requested())
            return {};
        SectionDocument sent;
        if (Send(device, document, section.bufferSize, sent) != 0) {
            const bool playback = document.code != section.code;
            Show(run, device, Outcome(playback ? LoadText(ids::CfgVolumePlay) : label, false));
            run.waits.pause(LabelPauseMs, run.stop);
            result.accepted = false;
            continue;
        }
        WaitConfigReply(run, device, static_cast<ReplyFlag>(ReplyFlagIndex(document.code)), label);
        result.accepted = Accepted(*device, document.code);
        if (result.accepted)
            written.push_back(std::move(sent));
    }
    if (documents.empty())
        Show(run, device, Outcome(label, false));
    ReadBack(run, device, written, result);
    return result;
}

SectionResult SendSectionDocuments(const RunContext& run, const DevicePtr& device, const ConfigSection& section)
{
    const QString label = LoadText(section.label);
    Show(run, device, label);
    if (!run.waits.pause(LabelPauseMs, run.stop))
        return {};
    const SectionDocuments documents = BuildSection(run.block, section);
    if (section.flag == ReplyFlag::Volume)
        return SendVolume(run, device, section, documents, label);
    if (documents.empty())
        return {};
    if (section.flag == ReplyFlag::Clock)
        return SendClock(run, device, section, documents, label);

    std::vector<SectionDocument> written(1);
    if (Send(device, documents.front(), section.bufferSize, written.front()) != 0) {
        Show(run, device, Outcome(label, false));
        run.waits.pause(LabelPauseMs, run.stop);
        return {};
    }
    WaitConfigReply(run, device, section.flag, label);
    run.waits.pause(LabelPauseMs, run.stop);
    SectionResult result;
    result.accepted = Accepted(*device, section.code);
    // Read back before a restart that follows the section takes the camera away.
    ReadBack(run, device, written, result);
    if (result.succeeded())
        AfterAccepted(run, device, section, label);
    return result;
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
    // the SDK); the stop ends the wait at once. The camera's time: the polls count from its end.
    while (request && !logins.wait(request, vx::access::LoginService::Until::Attempted, ReplyPollMs, run.stop))
        if (run.stop.stop_requested()) {
            logins.cancel(request);
            return -2;
        }
    run.waits.restart();
    if (!request || request->handle.load() <= 0) {
        Show(run, device, LoadText(ids::CfgLoginFailed));
        return -2;
    }
    const uint32_t start = vx::platform::GetTickCount();
    for (;;) {
        if (!run.waits.pause(ReplyPollMs, run.stop)) {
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

SectionResult SendConfigSection(const RunContext& run, const DevicePtr& device, const ConfigSection& section)
{
    Step(run, device, section, vx::access::StepState::Started);
    SectionResult result = SendSectionDocuments(run, device, section);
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
        if (!run.waits.pause(ReplyPollMs, run.stop))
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
    // The camera restarts from now on: its 20 s count from here, never from a deadline the
    // thread was late for (that would send the next section to a camera still restarting).
    run.waits.restart();
    for (int second = 1; second <= RestartCountdownSeconds; ++second) {
        Show(run, device, label + restarting + QString::number(second) + QStringLiteral("s"));
        if (!run.waits.pause(1000, run.stop))
            return;
    }
}

} // namespace vx::config

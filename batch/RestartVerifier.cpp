#include "batch/RestartVerifier.h"

#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "access/LoginRequest.h"
#include "batch/OnvifRestartLook.h"
#include "batch/RestoredState.h"
#include "discovery/OnvifSearch.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

namespace vx::batch {

struct RestartWatch {
    vx::access::CommandKind kind = vx::access::CommandKind::Reboot;
    DevicePtr device;
    int session = 0; // the row's session when the request left
    bool onvif = false; // reached through its device service: looked at, not logged in to
    // Set by the session events (SDK callback threads).
    std::atomic<bool> sessionLost{false};
    std::atomic<bool> sessionBack{false}; // taken up again after it was lost
    // Set under the verifier's lock once `deadline` holds: the verification has begun.
    std::atomic<bool> begun{false};
    // The verifier thread's own once begun.
    uint32_t deadline = 0;
    uint32_t nextProbe = 0;
    bool wentAway = false;
    vx::access::LoginRequestPtr probe;
    std::unique_ptr<OnvifRestartLook> look;
    std::optional<ReadBackVerdict> heldVerdict; // ONVIF: reached before the command's end
    bool finished = false;
};

namespace {

using vx::access::CommandKind;
using vx::access::LoginRequest;

// Whether the tick `at` has come (the tick wraps).
bool Reached(uint32_t now, uint32_t at) { return static_cast<int32_t>(now - at) >= 0; }

// A record of the camera's own to log in with: the row's record keeps its session and login
// state, which a probe must not overwrite.
DevicePtr ProbeRecordOf(const DeviceRecord& device)
{
    auto probe = std::make_shared<DeviceRecord>();
    std::lock_guard guard(device.textLock);
    static_cast<SearchRecord&>(*probe) = static_cast<const SearchRecord&>(device);
    return probe;
}

uint32_t SuccessTextOf(CommandKind kind) { return kind == CommandKind::Reboot ? ids::RebootSucceeded : ids::RestoreSucceeded; }

// The row's text becomes `text` only while it still shows `shown`, what the command left: a
// command started since keeps its own text.
bool ReplaceStatusText(DeviceRecord& device, std::u16string_view shown, std::u16string_view text)
{
    std::lock_guard guard(device.textLock);
    if (std::u16string_view(device.statusText) != shown)
        return false;
    const size_t length = std::min(text.size(), static_cast<size_t>(StatusTextChars - 1));
    std::fill(std::copy_n(text.begin(), length, std::begin(device.statusText)), std::end(device.statusText), u'\0');
    return true;
}

// How long a cancelled probe may still take to settle on the thread that is settling it.
constexpr uint32_t ProbeSettleWaitMs = 1000;

} // namespace

RestartVerifier::RestartVerifier(vx::access::DeviceAccess& access)
    : m_access(access), m_thread("restart verify", [this](std::stop_token stop) { return pass(stop); })
{
    for (const int event : {IP_NET_DVR_EVENT_SESSION_LOST, IP_NET_DVR_EVENT_SESSION_RESTORED})
        access.statusEvents().add(event, [this, event](int handle) {
            onSessionEvent(handle, event == IP_NET_DVR_EVENT_SESSION_LOST);
            return false; // others may want the event too
        });
}

RestartVerifier::~RestartVerifier() { stop(); }

void RestartVerifier::start() { m_thread.start(); }

void RestartVerifier::stop()
{
    m_thread.stop();
    std::vector<std::shared_ptr<RestartWatch>> watches;
    {
        std::lock_guard guard(m_lock);
        watches.swap(m_watches);
    }
    for (const std::shared_ptr<RestartWatch>& watch : watches)
        closeProbe(*watch);
    m_probesInFlight = 0;
    m_onvifLooksInFlight = 0;
}

size_t RestartVerifier::pendingCount() const
{
    std::lock_guard guard(m_lock);
    return m_watches.size();
}

std::shared_ptr<RestartWatch> RestartVerifier::arm(CommandKind kind, const DevicePtr& device)
{
    auto watch = std::make_shared<RestartWatch>();
    watch->kind = kind;
    watch->device = device;
    watch->session = device->sessionHandle.load();
    watch->onvif = device->transport.load() == Transport::Onvif;
    // An ONVIF device is looked at from now on: its restart may be over by the command's end.
    watch->nextProbe = vx::platform::GetTickCount();
    std::lock_guard guard(m_lock);
    m_watches.push_back(watch);
    return watch;
}

void RestartVerifier::begin(const std::vector<std::shared_ptr<RestartWatch>>& watches)
{
    const uint32_t now = vx::platform::GetTickCount();
    std::lock_guard guard(m_lock);
    for (const std::shared_ptr<RestartWatch>& watch : watches) {
        watch->deadline = now + RestartVerifyLimitMs;
        // A restored camera is asked at once; a rebooted one usually tells by its session's
        // events, and is probed only when they do not come. (An ONVIF device keeps the look
        // times it had since it was armed; they are the verifier thread's.)
        if (!watch->onvif)
            watch->nextProbe = now + (watch->kind == CommandKind::Reboot ? RestartProbeIntervalMs : 0);
        watch->begun.store(true);
    }
}

void RestartVerifier::drop(const std::vector<std::shared_ptr<RestartWatch>>& watches)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_watches, [&](const std::shared_ptr<RestartWatch>& w) {
        return std::find(watches.begin(), watches.end(), w) != watches.end();
    });
}

void RestartVerifier::onSessionEvent(int handle, bool lost)
{
    std::lock_guard guard(m_lock);
    for (const std::shared_ptr<RestartWatch>& watch : m_watches) {
        if (watch->session != handle || handle <= 0)
            continue;
        if (lost)
            watch->sessionLost.store(true);
        else if (watch->sessionLost.load())
            watch->sessionBack.store(true);
    }
}

uint32_t RestartVerifier::pass(std::stop_token stop)
{
    std::vector<std::shared_ptr<RestartWatch>> begun;
    {
        std::lock_guard guard(m_lock);
        std::copy_if(m_watches.begin(), m_watches.end(), std::back_inserter(begun),
                     [](const std::shared_ptr<RestartWatch>& w) { return w->begun.load() || w->onvif; });
    }
    // Counted afresh: a watch its command dropped (its request failed) takes its look along.
    m_onvifLooksInFlight = static_cast<size_t>(std::count_if(
        begun.begin(), begun.end(), [](const std::shared_ptr<RestartWatch>& w) { return w->look != nullptr; }));
    for (const std::shared_ptr<RestartWatch>& watch : begun) {
        if (stop.stop_requested())
            break;
        step(*watch, stop);
    }
    std::lock_guard guard(m_lock);
    std::erase_if(m_watches, [](const std::shared_ptr<RestartWatch>& w) { return w->finished; });
    return RestartVerifierPassMs;
}

void RestartVerifier::step(RestartWatch& watch, std::stop_token stop)
{
    if (watch.onvif) {
        stepOnvif(watch, stop);
        return;
    }
    if (watch.probe && watch.probe->settled.load()) {
        const std::optional<ReadBackVerdict> verdict = afterProbe(watch, stop);
        watch.probe.reset();
        --m_probesInFlight;
        watch.nextProbe = vx::platform::GetTickCount() + RestartProbeIntervalMs;
        if (stop.stop_requested())
            return; // a read cut short by the closing proves nothing
        if (verdict) {
            finish(watch, *verdict, stop);
            return;
        }
    }
    if (watch.kind == CommandKind::Reboot) {
        watch.wentAway = watch.wentAway || watch.sessionLost.load();
        if (watch.wentAway && watch.sessionBack.load()) {
            finish(watch, ReadBackVerdict::verified(), stop);
            return;
        }
    }
    const uint32_t now = vx::platform::GetTickCount();
    if (Reached(now, watch.deadline)) {
        finish(watch, ReadBackVerdict::unanswered(), stop);
        return;
    }
    if (!watch.probe && Reached(now, watch.nextProbe) && m_probesInFlight < RestartProbesInFlight)
        startProbe(watch);
}

void RestartVerifier::stepOnvif(RestartWatch& watch, std::stop_token stop)
{
    if (watch.look && watch.look->settled()) {
        OnvifRestartSeen seen = watch.look->seen();
        watch.look.reset();
        --m_onvifLooksInFlight;
        watch.nextProbe = vx::platform::GetTickCount() + OnvifRestartLookIntervalMs;
        if (stop.stop_requested())
            return; // a look cut short by the closing proves nothing
        watch.wentAway = watch.wentAway || seen.away;
        if (seen.found) {
            // Restored in full: the device is where its factory put it, with the factory account.
            DeviceRecord& device = *watch.device;
            const vx::discovery::OnvifFound& found = *seen.found;
            SetRecordText(device, device.ipAddress, vx::platform::FieldText(found.record.ipAddress));
            SetRecordText(device, device.subnetMask, vx::platform::FieldText(found.record.subnetMask));
            SetRecordText(device, device.gateway, vx::platform::FieldText(found.record.gateway));
            SetRecordText(device, device.onvifXAddr, found.xaddr);
            SetRecordText(device, device.userName, found.account.user);
            SetRecordText(device, device.password, found.account.password);
            m_access.rows().postRowUpdate(watch.device, vx::access::AddressColumn);
        }
        if (seen.verdict)
            watch.heldVerdict = std::move(seen.verdict);
    }
    const uint32_t now = vx::platform::GetTickCount();
    // Until the command has ended its verdicts wait for it, and its time does not run.
    if (watch.begun.load()) {
        if (watch.heldVerdict) {
            finish(watch, *watch.heldVerdict, stop);
            return;
        }
        if (Reached(now, watch.deadline)) {
            finish(watch, ReadBackVerdict::unanswered(), stop);
            return;
        }
    }
    if (!watch.heldVerdict && !watch.look && Reached(now, watch.nextProbe) &&
        m_onvifLooksInFlight < OnvifRestartLooksInFlight) {
        watch.look = std::make_unique<OnvifRestartLook>(watch.kind, *watch.device, watch.wentAway);
        ++m_onvifLooksInFlight;
    }
}

void RestartVerifier::startProbe(RestartWatch& watch)
{
    watch.probe = m_access.logins().login(ProbeRecordOf(*watch.device), vx::access::LoginKind::Direct,
                                          LoginRequest::NormalTimeoutMs);
    if (watch.probe)
        ++m_probesInFlight;
    else
        watch.nextProbe = vx::platform::GetTickCount() + RestartProbeIntervalMs;
}

std::optional<ReadBackVerdict> RestartVerifier::afterProbe(RestartWatch& watch, std::stop_token stop)
{
    const LoginRequest& probe = *watch.probe;
    const int handle = probe.handle.load();
    if (probe.outcome.load() == LoginRequest::LoggedIn) {
        std::optional<ReadBackVerdict> verdict;
        if (watch.kind == CommandKind::Reboot) {
            // Logged in before the camera went away: it has not restarted yet.
            if (watch.wentAway || watch.sessionLost.load())
                verdict = ReadBackVerdict::verified();
        } else {
            const RestoredStateReads reads = ReadRestoredState(m_access.readBacks(), handle, stop);
            // A read without any reply: the camera may be restarting still; asked again later.
            if (!reads.anyUnanswered())
                verdict = CheckRestoredState(reads);
        }
        IP_NET_DVR_Logout(handle); // the probe's session is the verifier's own
        return verdict;
    }
    if (probe.event.load() == vx::access::EventLoginBadPassword)
        return ReadBackVerdict::differs("Password");
    // Nobody answered at the address, or the login broke off: the camera is away.
    if (handle <= 0 || probe.outcome.load() == LoginRequest::TimedOut ||
        probe.event.load() == vx::access::EventLoginUnreachable)
        watch.wentAway = true;
    return std::nullopt;
}

void RestartVerifier::closeProbe(RestartWatch& watch, std::stop_token stop)
{
    if (watch.look) {
        watch.look.reset(); // cancelled and joined
        if (m_onvifLooksInFlight > 0)
            --m_onvifLooksInFlight;
    }
    const vx::access::LoginRequestPtr probe = std::move(watch.probe);
    if (!probe)
        return;
    vx::access::LoginService& logins = m_access.logins();
    logins.cancel(probe);
    // A login that settled as the cancel came (on another thread) keeps its session: close it.
    logins.wait(probe, vx::access::LoginService::Until::Settled, ProbeSettleWaitMs, stop);
    if (probe->outcome.load() == LoginRequest::LoggedIn && probe->handle.load() > 0)
        IP_NET_DVR_Logout(probe->handle.load());
    if (m_probesInFlight > 0)
        --m_probesInFlight;
}

void RestartVerifier::finish(RestartWatch& watch, const ReadBackVerdict& verdict, std::stop_token stop)
{
    closeProbe(watch, stop);
    watch.finished = true;
    const uint32_t success = SuccessTextOf(watch.kind);
    if (!verdict.isVerified() && ReplaceStatusText(*watch.device, vx::res::LoadText(success).toStdU16String(),
                                                   VerdictText(verdict, success).toStdU16String()))
        m_access.rows().postRowUpdate(watch.device, vx::access::StatusColumn);
    vx::access::OutcomeLedger single(watch.kind, {watch.device});
    RecordVerdict(single, watch.device, verdict);
    vx::access::PostCommandVerified(m_access.port(), watch.kind, single.outcomes().front());
}

RestartHandOver::RestartHandOver(RestartVerifier& verifier, vx::access::CommandKind kind)
    : m_verifier(verifier), m_kind(kind)
{
}

RestartHandOver::~RestartHandOver() { m_verifier.drop(m_armed); }

void RestartHandOver::arm(const DevicePtr& device)
{
    std::shared_ptr<RestartWatch> watch = m_verifier.arm(m_kind, device);
    std::lock_guard guard(m_lock);
    m_armed.push_back(std::move(watch));
}

void RestartHandOver::begin(const vx::access::OutcomeLedger& outcomes)
{
    std::vector<std::shared_ptr<RestartWatch>> pending, ended, armed;
    {
        std::lock_guard guard(m_lock);
        armed = std::exchange(m_armed, {});
    }
    const std::vector<vx::access::CommandOutcome> all = outcomes.outcomes();
    for (const std::shared_ptr<RestartWatch>& watch : armed) {
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const vx::access::CommandOutcome& o) { return o.device == watch->device; });
        (it != all.end() && it->pending() ? pending : ended).push_back(watch);
    }
    m_verifier.drop(ended);
    m_verifier.begin(pending);
}

} // namespace vx::batch

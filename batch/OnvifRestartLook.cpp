/*
 * Makes one look at an ONVIF camera after a reboot or restore, on a thread of its own. Before the
 * camera went away, the look only asks whether its service is silent. Afterwards it finds the
 * camera again and judges what it reads. The constructor copies the record's fields into a
 * LookTarget, so the thread never touches the record. The result lands in m_seen before m_settled
 * is set, and the destructor stops and joins the thread.
 */
#include "batch/OnvifRestartLook.h"

#include "batch/MaintenanceCommands.h"
#include "batch/NetworkReadBack.h"
#include "batch/OnvifAccount.h"
#include "batch/OnvifPresence.h"
#include "discovery/SharedOnvifProbe.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <iterator>

namespace vx::batch {
namespace {

using vx::access::CommandKind;

// What the look needs of the record, copied when it starts.
struct LookTarget {
    CommandKind kind = CommandKind::Reboot;
    bool wentAway = false;
    vx::onvif::ProbeMatch match; // its endpoint reference and device service
    vx::onvif::Credentials account;
    SentNetwork network;         // what it ran with before the restart
};

bool IsFactoryAddress(std::string_view address)
{
    // Exact text match against the factory addresses, with no IPv4 normalisation.
    return std::any_of(std::begin(FactoryAddresses), std::end(FactoryAddresses),
                       [&](const char* factory) { return address == factory; });
}

ReadBackVerdict JudgeRead(const LookTarget& target, const vx::discovery::OnvifFound& found)
{
    // A refused account counts as the camera being back but differing, ahead of any check by kind.
    if (found.accountRefused)
        return ReadBackVerdict::differs("Password");
    // A reboot is verified as soon as the camera is identified again with its account.
    if (target.kind == CommandKind::Reboot)
        return ReadBackVerdict::verified();
    if (target.kind == CommandKind::FullRestore) {
        // The check is skipped when the record held no MAC. SameMac is false for an empty answered
        // MAC, so a record MAC then reports "MAC".
        if (!SameMac(vx::platform::FieldText(found.record.macAddress), target.network.mac) && !target.network.mac.empty())
            return ReadBackVerdict::differs("MAC");
        return IsFactoryAddress(vx::platform::FieldText(found.record.ipAddress)) ? ReadBackVerdict::verified()
                                                                                : ReadBackVerdict::differs(attributes::Address);
    }
    // Any other kind must come back with the address, mask and gateway it ran with before.
    const std::string_view differing = FirstNetworkDifference(target.network, found.record);
    return differing.empty() ? ReadBackVerdict::verified() : ReadBackVerdict::differs(differing);
}

// The full restores' looks share their probes: every camera answers each one, and a bench
// restored at once would otherwise be probed once per device every look interval.
vx::discovery::SharedOnvifProbe& RestoreProbe()
{
    // A function-local static, so one probe is shared by every look and made on first use.
    static vx::discovery::SharedOnvifProbe probe(OnvifRestartProbeListenMs, OnvifRestartLookIntervalMs);
    return probe;
}

// A full restore: the device found again by discovery; nothing when it does not answer yet.
std::optional<vx::discovery::OnvifFound> FindAgain(const LookTarget& target, std::stop_token stop)
{
    const std::vector<vx::onvif::ProbeMatch> matches = RestoreProbe().matches(stop);
    auto match = std::find_if(matches.begin(), matches.end(), [&](const vx::onvif::ProbeMatch& m) {
        // An empty endpoint reference never matches, so such a record falls through to the lookup
        // by MAC.
        return !target.match.endpointAddress.empty() && m.endpointAddress == target.match.endpointAddress;
    });
    if (match == matches.end())
        match = std::find_if(matches.begin(), matches.end(),
                             [&](const vx::onvif::ProbeMatch& m) { return vx::discovery::ProbeNamesMac(m, target.network.mac); });
    if (match == matches.end())
        return std::nullopt;
    // The identity is read with the default account, not the record's.
    return vx::discovery::ReadOnvifIdentity(*match, vx::discovery::DefaultOnvifAccount(), stop);
}

OnvifRestartSeen Look(const LookTarget& target, std::stop_token stop)
{
    OnvifRestartSeen seen;
    if (!target.wentAway) {
        // The camera has not gone away yet, so only its present silence is reported, never a
        // verdict; xaddrs holds the single address the constructor put there.
        seen.away = !OnvifServiceAnswers(target.match.xaddrs.front(), stop);
        return seen;
    }
    std::optional<vx::discovery::OnvifFound> found;
    if (target.kind == CommandKind::FullRestore)
        found = FindAgain(target, stop);
    else
        found = vx::discovery::ReadOnvifIdentity(target.match, target.account, stop);
    // No answer, a stop, or an answer neither identified nor refused leaves the verdict empty.
    if (!found || stop.stop_requested() || (!found->identified && !found->accountRefused))
        return seen; // not back yet
    seen.verdict = JudgeRead(target, *found);
    // Only a verified full restore passes its found record on.
    if (target.kind == CommandKind::FullRestore && seen.verdict->isVerified())
        seen.found = std::move(found);
    return seen;
}

} // namespace

OnvifRestartLook::OnvifRestartLook(CommandKind kind, const DeviceRecord& device, bool wentAway)
{
    LookTarget target;
    target.kind = kind;
    target.wentAway = wentAway;
    target.match.endpointAddress = RecordText(device, device.onvifEndpoint);
    target.match.xaddrs = {RecordText(device, device.onvifXAddr)};
    target.account = OnvifAccountOf(device);
    target.network = SentNetworkOf(device);
    // The target is moved into the lambda, so the thread owns its copy. The atomic store of
    // m_settled comes after m_seen is written, so a reader that sees true also sees the result.
    m_thread = std::jthread([this, target = std::move(target)](std::stop_token stop) {
        m_seen = Look(target, stop);
        m_settled.store(true);
    });
}

OnvifRestartLook::~OnvifRestartLook()
{
    // request_stop reaches the token passed to every call in Look, so the join does not have to
    // sit out a whole probe.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

} // namespace vx::batch

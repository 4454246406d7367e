/*
 * Chooses the devices for one batch setting and writes the setting to them. CollectSettingDevices
 * runs first over the ticked rows and sorts them into SDK devices (also put on the command's
 * list), ONVIF devices and devices in an address conflict. SendSettingToDevices then writes the
 * setting's section to the SDK devices one by one. SendSettingToOnvifDevices serves the ONVIF
 * devices concurrently, but only for a setting OnvifCarries accepts. SectionOf picks the section,
 * and AcceptedAgeingTime checks the typed ageing time before it is used.
 */
#include "batch/DeviceSettings.h"

#include "access/RowUpdatePoster.h"
#include "config/OnvifSections.h"
#include "platform/ConcurrentEach.h"
#include "discovery/TickedDevices.h"
#include "discovery/DeviceTable.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <algorithm>
#include <atomic>

namespace vx::batch {

using vx::config::ReplyFlag;

const vx::config::ConfigSection& SectionOf(DeviceSetting setting)
{
    switch (setting) {
    case DeviceSetting::Overlay:
        return vx::config::SectionOf(ReplyFlag::TimeAndTitle);
    case DeviceSetting::ProductName:
        return vx::config::SectionOf(ReplyFlag::ProductName);
    case DeviceSetting::SpeakerLightAgeing:
        // The ageing time leaves the switch and takes the return below it, so every enumerator
        // reaches a section.
        break;
    }
    return vx::config::SectionOf(ReplyFlag::SpeakerLightAgeing);
}

bool OnvifCarries(DeviceSetting setting)
{
    return setting == DeviceSetting::Overlay;
}

std::optional<std::string> AcceptedAgeingTime(std::string_view typed)
{
    // Only these six ASCII blanks are trimmed, from both ends, and the trimmed text is what a
    // success returns.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!typed.empty() && blank(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back()))
        typed.remove_suffix(1);
    size_t at = 0;
    // The sign is noted here and skipped on the next line, so digits are read only after it.
    const bool negative = at < typed.size() && typed[at] == '-';
    if (at < typed.size() && (typed[at] == '-' || typed[at] == '+'))
        ++at;
    long long minutes = 0;
    // Each step clamps at 1441, one past the maximum, so a long digit run cannot overflow. For
    // example, "99999" stops at 1441 and is refused, and "+30" gives 30 and returns "+30". A text
    // without leading digits stays 0 and is refused.
    for (; at < typed.size() && typed[at] >= '0' && typed[at] <= '9'; ++at)
        minutes = std::min<long long>(minutes * 10 + (typed[at] - '0'), AgeingMinutesMax + 1);
    if (negative)
        minutes = -minutes;
    if (minutes < AgeingMinutesMin || minutes > AgeingMinutesMax)
        return std::nullopt;
    return std::string(typed);
}

SettingDevices CollectSettingDevices(vx::discovery::DeviceTable& table, vx::access::DeviceList& list,
                                     const vx::access::RowUpdatePoster& rows, DeviceSetting setting)
{
    SettingDevices chosen;
    // The list is emptied even when no row qualifies, so devices of an earlier command do not
    // remain on it.
    list.clear();
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        if (!table.IsTicked(row) || !device)
            continue;
        if (device->transport == Transport::Onvif) {
            // Every ONVIF device is set aside here. Only a setting ONVIF cannot carry marks the
            // row unsupported; for the overlay the device is served later over ONVIF.
            if (!OnvifCarries(setting))
                rows.reportStatus(device, vx::res::LoadText(ids::AllNetworkUnsupported));
            chosen.unsupported.push_back(device);
            continue;
        }
        if (vx::discovery::SkipForAddressConflict(table, device, rows)) {
            chosen.conflicted.push_back(device);
            continue;
        }
        // The list and chosen.devices receive the same devices in the same row order.
        list.append(device);
        chosen.devices.push_back(device);
    }
    return chosen;
}

int SendSettingToDevices(const vx::config::RunContext& run, const std::vector<DevicePtr>& devices,
                         const vx::config::ConfigSection& section, vx::access::OutcomeLedger& outcomes)
{
    int accepted = 0;
    for (const DevicePtr& device : devices) {
        // Devices after a stop request get no outcome at all.
        if (run.stop.stop_requested())
            break;
        // No login step: a device without a session fails at the send, and is said so.
        const bool hadSession = device->sessionHandle.load() > 0 && device->loginState.load() == LoginState::LoggedIn;
        const vx::config::SectionResult sent = vx::config::SendConfigSection(run, device, section);
        // A failed read-back takes precedence over acceptance: it is recorded as differing at the
        // section's root and is not counted as accepted.
        if (sent.readBackFailed()) {
            outcomes.differs(device, section.root, sent.differing);
        } else if (sent.accepted) {
            ++accepted;
            if (sent.verification == vx::access::Verification::Verified)
                outcomes.verified(device);
            else
                outcomes.succeed(device);
        } else if (!hadSession) {
            outcomes.skip(device, vx::access::OutcomeReason::NoSession);
        } else {
            outcomes.fail(device, section.root, vx::config::ReplyAnswer(*device, section));
        }
        // Every overlay send, whatever its result, is followed by the pause, which the stop can
        // cut short.
        if (section.flag == ReplyFlag::TimeAndTitle)
            run.waits.pause(OverlayPauseMs, run.stop);
    }
    return accepted;
}

int SendSettingToOnvifDevices(const vx::config::RunContext& run, const std::vector<DevicePtr>& devices,
                              DeviceSetting setting, vx::access::OutcomeLedger& outcomes)
{
    if (!OnvifCarries(setting))
        return 0;
    const std::vector<ReplyFlag> sections = {SectionOf(setting).flag};
    // Atomic because the callback runs on several threads at once.
    std::atomic<int> accepted{0};
    // Each device on its own thread: a silent one holds one thread until its calls' time runs out.
    vx::platform::ForEachConcurrently(devices.size(), OnvifSettingDevicesAtOnce, run.stop, [&](size_t at) {
        // Each device's context takes the run's access, block, stop and kind, but not its waits.
        const vx::config::RunContext own{run.access, run.block, run.stop, run.kind}; // its own pause schedule
        if (vx::config::ApplySectionsToOnvifDevice(own, devices[at], sections, outcomes))
            ++accepted;
    });
    return accepted.load();
}

} // namespace vx::batch

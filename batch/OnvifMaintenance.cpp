#include "batch/OnvifMaintenance.h"

#include "batch/CommandReport.h"
#include "batch/OnvifAccount.h"
#include "batch/RestartVerifier.h"
#include "platform/ConcurrentEach.h"
#include "resources/StringIds.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/HttpSession.h"

#include <chrono>

namespace vx::batch {
namespace {

using vx::access::CommandKind;

// The clock read back may differ from the one sent by the round trip and this much.
constexpr std::chrono::seconds ClockTolerance{2};

// The clock: set to the PC's UTC time, then read back.
void SetClock(const MaintenanceContext& context, const DevicePtr& device, vx::onvif::DeviceService& service,
              bool daylightSavings, CommandCounts& counts)
{
    const auto sentAt = std::chrono::system_clock::now();
    const vx::onvif::OnvifError set = service.setSystemDateAndTime(vx::onvif::ToUtcDateTime(sentAt), daylightSavings);
    if (!set.ok() || !context.readBack) {
        Report(context, device, set.ok(), ids::TimeSyncSucceeded, ids::TimeSyncFailed, counts, steps::ClockSet);
        return;
    }
    const auto back = service.getSystemDateAndTime();
    const auto readAt = std::chrono::system_clock::now();
    ReadBackVerdict verdict = ReadBackVerdict::unanswered();
    if (back.ok() && back.value.utc) {
        const std::optional<vx::onvif::SystemTime> clock = vx::onvif::ToSystemTime(*back.value.utc);
        const bool within = clock && *clock >= sentAt - ClockTolerance && *clock <= readAt + ClockTolerance;
        verdict = within ? ReadBackVerdict::verified() : ReadBackVerdict::differs("SystemDateAndTime.UTCDateTime");
    }
    ReportVerdict(context, device, verdict, ids::TimeSyncSucceeded, counts, steps::ClockSet);
}

void RunOne(const MaintenanceContext& context, CommandKind kind, const DevicePtr& device, CommandCounts& counts)
{
    vx::onvif::HttpSession http{vx::onvif::HttpOptions{}};
    vx::onvif::DeviceService service(http, RecordText(*device, device->onvifXAddr), OnvifAccountOf(*device), context.stop);
    const std::string_view step = kind == CommandKind::TimeSync ? steps::ClockSet
                                  : kind == CommandKind::Reboot ? steps::Reboot
                                                                : steps::Restore;
    Step(context, device, step, vx::access::StepState::Started);
    // Unauthenticated: the device's clock, which the security header of the request follows.
    const auto clock = service.getSystemDateAndTime();
    const uint32_t failureText = kind == CommandKind::TimeSync ? ids::TimeSyncFailed
                                 : kind == CommandKind::Reboot ? ids::RebootFailed
                                                               : ids::RestoreFailed;
    if (!clock.ok()) {
        Report(context, device, false, 0, failureText, counts, vx::access::steps::NoAnswer);
        return;
    }
    switch (kind) {
    case CommandKind::TimeSync:
        SetClock(context, device, service, clock.value.daylightSavings, counts);
        return;
    case CommandKind::Reboot:
        // Watched from before the request leaves: a quick restart is seen going away.
        if (context.restarts)
            context.restarts->arm(device);
        Report(context, device, service.systemReboot().ok(), ids::RebootSucceeded, ids::RebootFailed, counts, step);
        return;
    case CommandKind::SimpleRestore:
    case CommandKind::FullRestore: {
        if (context.restarts)
            context.restarts->arm(device);
        const auto kindOfDefault =
            kind == CommandKind::FullRestore ? vx::onvif::FactoryDefault::Hard : vx::onvif::FactoryDefault::Soft;
        Report(context, device, service.setSystemFactoryDefault(kindOfDefault).ok(), ids::RestoreSucceeded,
               ids::RestoreFailed, counts, step);
        return;
    }
    default:
        return;
    }
}

} // namespace

bool OnvifCarries(CommandKind kind)
{
    return kind == CommandKind::TimeSync || kind == CommandKind::Reboot || kind == CommandKind::SimpleRestore ||
           kind == CommandKind::FullRestore;
}

CommandCounts RunOnvifMaintenance(const MaintenanceContext& context, CommandKind kind,
                                  const std::vector<DevicePtr>& devices)
{
    // With read-back, an accepted reboot or restore is left pending for the restart verifier,
    // which proves it through the device service (OnvifRestartLook.h). Each device is asked on
    // its own: a silent one holds one thread until its request's time runs out, and the others
    // go on.
    std::vector<CommandCounts> perDevice(devices.size());
    vx::platform::ForEachConcurrently(devices.size(), OnvifDevicesAtOnce, context.stop,
                                      [&](size_t at) { RunOne(context, kind, devices[at], perDevice[at]); });
    CommandCounts counts;
    for (const CommandCounts& one : perDevice) {
        counts.successes += one.successes;
        counts.failures += one.failures;
    }
    return counts;
}

} // namespace vx::batch

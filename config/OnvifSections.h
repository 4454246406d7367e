#pragma once
// A configuration run's ONVIF devices: each gets the ticked sections ONVIF carries (the title
// overlay, the video encoder, the admin account, the clock; docs/onvif.md, "Configuration
// sections") over its device and media services, each set and read back as the SDK's sections
// are, with the same row texts ("设置时间和标题", "...成功", "写入成功，回读不一致: ATTRIBUTE"),
// steps and outcomes. A ticked section ONVIF does not carry shows "<label>不支持"; a device none
// of whose ticked sections is carried is left out as not supported without a request. What a
// device could not take (whole sections, single attributes) is listed in its outcome's
// `unsupported`, and a success that left something out has the reason not-supported. After
// the account section the device record's password is the new one, proven by a login with it.
//
// Threads: one thread of the run serves the ONVIF devices, OnvifConfigDevicesAtOnce at a time
// (platform/ConcurrentEach); every call is bounded by the HTTP session's timeouts and ends on
// the run's stop. Each device ends as an SDK device does: done, and RunFinishedEvent posted.

#include "access/CommandOutcome.h"
#include "config/ConfigTransport.h"
#include "config/ReplyFlags.h"

#include <cstddef>
#include <vector>

namespace vx::config {

inline constexpr size_t OnvifConfigDevicesAtOnce = 16;

void ApplyConfigToOnvifDevice(const RunContext& run, const DevicePtr& device, vx::access::OutcomeLedger& outcomes);

// The given sections (in order) over one device, outside a configuration run (a batch setting):
// the same texts, steps and outcome, without the run's finished event. True when the device
// took them all.
bool ApplySectionsToOnvifDevice(const RunContext& run, const DevicePtr& device, const std::vector<ReplyFlag>& sections,
                                vx::access::OutcomeLedger& outcomes);

// Returns once every device is served (or the run stopped).
void ApplyConfigToOnvifDevices(const RunContext& run, const std::vector<DevicePtr>& devices,
                               vx::access::OutcomeLedger& outcomes);

} // namespace vx::config

#pragma once
// The version watcher's work: every 100 ms, over a copy of the version-request queue, it sends
// each request not yet sent (IP_NET_DVR_SystemControl 1012, retried while the SDK refuses) and
// ends requests older than 80 s, passing them to the event thread as not answered. The thread
// itself is a platform::PollingThread of DeviceAccess.

#include <cstdint>

namespace vx::access {

class DeviceAccess;

inline constexpr uint32_t VersionWatchPauseMs = 100;

// One pass; returns the pause before the next.
uint32_t VersionWatcherPass(DeviceAccess& access);

} // namespace vx::access

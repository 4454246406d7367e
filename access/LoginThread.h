#pragma once
// The login thread's work: each pass copies the login queue, moves finished outcomes into the
// device records, ends requests past their timeout, and makes a login attempt for every
// request without a handle (a restarting device only from 15 s after its request was first
// seen). The thread itself is a platform::PollingThread of DeviceAccess.

#include <cstdint>
#include <stop_token>

namespace vx::access {

class DeviceAccess;

inline constexpr uint32_t LoginPassPauseMs = 100;
inline constexpr uint32_t LoginIdlePauseMs = 300;
inline constexpr uint32_t RebootFirstAttemptMs = 15000;

// One pass over the queue.
void LoginPass(DeviceAccess& access, std::stop_token stop);
// The thread's body: a pass when the queue holds requests; the pause before the next.
uint32_t LoginThreadPass(DeviceAccess& access, std::stop_token stop);

} // namespace vx::access

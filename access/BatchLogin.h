#pragma once
// The login step before a batch command and after a search: every given device without a
// session is queued for login (stage "search login"), 300 ms apart; then the step waits until
// each of them has an outcome (the login timeouts bound the wait), writes "登录成功" or
// "登录失败" into its row, and clears the search-login flag.

#include "device/DeviceRecord.h"

#include <stop_token>
#include <vector>

namespace vx::access {

class DeviceAccess;

inline constexpr unsigned LoginQueueSpacingMs = 300;
inline constexpr unsigned LoginOutcomePollMs = 500;

// Returns the number of devices that were queued for login. Ends early (without the row
// texts) when `stop` is requested.
int EnsureLoggedIn(DeviceAccess& access, const std::vector<DevicePtr>& devices, std::stop_token stop);

} // namespace vx::access

#pragma once
// The body of a configuration run's worker thread for one device: the login, every ticked
// section in the fixed order (each tried at most twice, with a 15 s pause after each failed
// attempt), the lock-defaults request when the block asks for it, then the device's outcome is
// recorded, it is done and the window is told. When a section failed, the row ends with the
// first failed section's failure text, so a later section's success never hides it; the
// outcome names that section's document root. A device whose login failed is skipped without
// a session.

#include "access/CommandOutcome.h"
#include "config/ConfigTransport.h"

namespace vx::config {

inline constexpr int SectionAttempts = 2;
inline constexpr uint32_t RetryPauseMs = 15000;
inline constexpr int LockDefaultsCode = 1004;

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device, vx::access::OutcomeLedger& outcomes);

} // namespace vx::config

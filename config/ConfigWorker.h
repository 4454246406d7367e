#pragma once
// The body of a configuration run's worker thread for one device: the login, every ticked
// section in the fixed order (each tried at most twice, with a 15 s pause after each failed
// attempt), the lock-defaults request when the block asks for it, then the device is done and
// the window is told. The device's outcome goes into the run's ledger: skipped without a
// session, failed at the first section that failed (its document root), or a success.

#include "access/CommandOutcome.h"
#include "config/ConfigTransport.h"

namespace vx::config {

inline constexpr int SectionAttempts = 2;
inline constexpr uint32_t RetryPauseMs = 15000;
inline constexpr int LockDefaultsCode = 1004;

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device, vx::access::OutcomeLedger& outcomes);

} // namespace vx::config

#pragma once
// The body of a configuration run's worker thread for one device: the login, every ticked
// section in the fixed order (each tried at most twice, with a 15 s pause after each failed
// attempt), the lock-defaults request when the block asks for it, then the device is counted,
// done and the window is told. When a section failed, the row ends with the first failed
// section's failure text, so a later section's success never hides it.

#include "config/ConfigTransport.h"

#include <atomic>

namespace vx::config {

inline constexpr int SectionAttempts = 2;
inline constexpr uint32_t RetryPauseMs = 15000;
inline constexpr int LockDefaultsCode = 1004;

// The devices of a run that ended: a success is a device that logged in and whose every ticked
// section the camera accepted. Written by the workers, read on the UI thread at the run's end.
struct RunTally {
    std::atomic<int> succeeded{0};
    std::atomic<int> failed{0};
};

void ApplyConfigToDevice(const RunContext& run, const DevicePtr& device, RunTally& tally);

} // namespace vx::config

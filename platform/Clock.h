#pragma once
// One clock for every wait of the tool and of the simulator. A time scale compresses time
// uniformly: with scale 0.01 a nominal 1000 ms sleep lasts 10 ms of wall time and
// GetTickCount advances 1000 ms over it, so the logic sees unchanged intervals while tests
// run fast. The scale comes from VEXMUND_TIME_SCALE (default 1) and may be set by tests.

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace vx::platform {

// Scale factor: wall seconds per nominal second (0 < scale <= 1000).
double TimeScale();
void SetTimeScale(double scale);

// Nominal milliseconds since the process started (wraps like the Windows tick count).
uint32_t GetTickCount();

// Nominal milliseconds as a wall-clock duration under the current scale.
std::chrono::nanoseconds ToWallDuration(int64_t nominalMs);

// Timer interval for a Qt or OS timer in wall milliseconds (at least 1).
int ScaledIntervalMs(int64_t nominalMs);

// Sleeps the nominal time; returns false when the stop token was triggered first.
bool Sleep(uint32_t nominalMs, std::stop_token stop = {});
// Sleeps until the wall-clock deadline (steady clock); false when the stop token was triggered
// first. `nominalMs` is what the wait stands for, for the wait probe.
bool SleepUntil(std::chrono::steady_clock::time_point deadline, uint32_t nominalMs, std::stop_token stop = {});

} // namespace vx::platform

#pragma once
// SIGINT and SIGTERM ask the runner to stop: the running step is let finish (within a bound),
// no further step or search starts, and the record keeps every finished unit.

namespace vx::cli {

// Nominal ms the running step may still take once a stop was asked.
inline constexpr unsigned StopBoundMs = 30000;

void InstallStopSignals();
bool StopRequested();
// Nominal tick (platform clock) at which the first stop was asked; 0 before.
unsigned StopRequestedTick();
// A stop asked from inside the process (tests, benchmarks).
void RequestStop();

} // namespace vx::cli

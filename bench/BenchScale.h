#pragma once
// The set-up every benchmark against the simulator shares: the loopback guard, and one time
// scale for the tool and the daemon it starts (VEXMUND_BENCH_SCALE, or the bench's default).

namespace vx::bench {

// The scale in (0, 1]; -1 (with a message on standard error) when the variable holds another.
double SetUpLabBenchScale(double defaultScale);

} // namespace vx::bench

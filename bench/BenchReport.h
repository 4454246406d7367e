#pragma once
// How every benchmark reports a figure that has a goal: the figure, its goal and "met" or
// "missed". A missed goal is a result to read, not a failure of the run: a benchmark exits
// non-zero only when it could not run (the simulator or the SDK did not start, a file could
// not be written).

namespace vx::bench {

enum class Goal { AtMost, AtLeast };

// Prints "<what>: <value><unit> (goal: at most|at least <target><unit>): met|missed" and returns
// whether the goal was met.
bool ReportFigure(const char* what, double value, const char* unit, Goal goal, double target);

// The time scale of a benchmark: VEXMUND_BENCH_SCALE, or `fallback` without it. Also sets
// VEXMUND_TIME_SCALE, so a simulator daemon started afterwards runs on the same scale. False
// (with the reason on the standard error) for a value outside (0, 1].
bool ReadBenchScale(double fallback, double& scale);

// A goal without a number ("no block lost", "every camera found").
bool ReportCheck(const char* what, bool met, const char* goal);

} // namespace vx::bench

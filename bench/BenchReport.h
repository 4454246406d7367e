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

// A goal without a number ("no block lost", "every camera found").
bool ReportCheck(const char* what, bool met, const char* goal);

} // namespace vx::bench

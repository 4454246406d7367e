#include "bench/BenchReport.h"

#include <cstdio>

namespace vx::bench {

bool ReportFigure(const char* what, double value, const char* unit, Goal goal, double target)
{
    const bool met = goal == Goal::AtMost ? value <= target : value >= target;
    std::printf("%s: %.4g%s (goal: %s %g%s): %s\n", what, value, unit, goal == Goal::AtMost ? "at most" : "at least",
                target, unit, met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

bool ReportCheck(const char* what, bool met, const char* goal)
{
    std::printf("%s (goal: %s): %s\n", what, goal, met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

} // namespace vx::bench

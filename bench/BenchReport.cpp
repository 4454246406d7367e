/*
 * Prints benchmark figures and checks in one shared line format and reads the benchmark time
 * scale. Each line is flushed at once, so output stays in order when it is piped.
 */
#include "bench/BenchReport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vx::bench {

bool ReportFigure(const char* what, double value, const char* unit, Goal goal, double target)
{
    const bool met = goal == Goal::AtMost ? value <= target : value >= target;
    // Four significant digits, but large figures (rates) whole rather than in exponent form.
    char text[64];
    // From 10000 up the figure prints whole: 52341.7 shows as 52342. Below that, %.4g gives four
    // significant digits: 12.3456 shows as 12.35.
    if (std::fabs(value) >= 10000)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.4g", value);
    std::printf("%s: %s%s (goal: %s %g%s): %s\n", what, text, unit, goal == Goal::AtMost ? "at most" : "at least",
                target, unit, met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

bool ReadBenchScale(double fallback, double& scale)
{
    const char* text = std::getenv("VEXMUND_BENCH_SCALE");
    // atof yields 0 for a non-numeric value, which the range check below then refuses.
    scale = text ? std::atof(text) : fallback;
    if (!(scale > 0 && scale <= 1)) {
        std::fprintf(stderr, "VEXMUND_BENCH_SCALE must be in (0, 1]\n");
        return false;
    }
    setenv("VEXMUND_TIME_SCALE", std::to_string(scale).c_str(), 1);
    return true;
}

bool ReportCheck(const char* what, bool met, const char* goal)
{
    std::printf("%s (goal: %s): %s\n", what, goal, met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

} // namespace vx::bench

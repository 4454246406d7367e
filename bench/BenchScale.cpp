#include "bench/BenchScale.h"

#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vx::bench {

double SetUpLabBenchScale(double defaultScale)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    const char* text = std::getenv("VEXMUND_BENCH_SCALE");
    const double scale = text ? std::atof(text) : defaultScale;
    if (!(scale > 0 && scale <= 1)) {
        std::fprintf(stderr, "VEXMUND_BENCH_SCALE must be in (0, 1]\n");
        return -1;
    }
    // The daemon started by the bench reads the same scale from the environment.
    setenv("VEXMUND_TIME_SCALE", std::to_string(scale).c_str(), 1);
    vx::platform::SetTimeScale(scale);
    return scale;
}

} // namespace vx::bench

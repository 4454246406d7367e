#pragma once
// What a benchmark against the camsim daemon needs around its measurement: the loopback guard,
// the time scale (VEXMUND_BENCH_SCALE) set for the tool and the daemon alike, the Qt core
// application, the daemon with a fleet file, and the process's CPU time.

#include "camsim/DaemonProcess.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>

namespace vx::bench {

// User and system CPU seconds of the whole process so far.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `body` with the daemon serving `fleetPath` (removed once the daemon has read it) and
// VEXMUND_LAB pointing at it. False when the daemon did not start or the body failed.
inline bool WithLabDaemon(const std::string& fleetPath, int durationSeconds, const std::function<bool()>& body)
{
    vx::camsim::DaemonProcess daemon({"--fleet", fleetPath, "--duration", std::to_string(durationSeconds)});
    std::remove(fleetPath.c_str());
    const std::string address = daemon.address();
    if (address.empty()) {
        std::printf("camsim did not start\n");
        daemon.stop();
        return false;
    }
    setenv("VEXMUND_LAB", address.c_str(), 1);
    const bool ran = body();
    unsetenv("VEXMUND_LAB");
    daemon.stop();
    return ran;
}

// main() of a scaled benchmark: 0 when `run` could take its figures, 1 when not, 2 for a bad
// scale.
inline int ScaledBenchMain(int argc, char** argv, double defaultScale, const std::function<bool(double)>& run)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    const char* scaleText = std::getenv("VEXMUND_BENCH_SCALE");
    const double scale = scaleText ? std::atof(scaleText) : defaultScale;
    if (!(scale > 0 && scale <= 1)) {
        std::fprintf(stderr, "VEXMUND_BENCH_SCALE must be in (0, 1]\n");
        return 2;
    }
    const std::string scaleEnv = std::to_string(scale);
    setenv("VEXMUND_TIME_SCALE", scaleEnv.c_str(), 1);
    vx::platform::SetTimeScale(scale);
    QCoreApplication app(argc, argv);
    return run(scale) ? 0 : 1;
}

} // namespace vx::bench

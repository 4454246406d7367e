// The ONVIF side of the search against the camsim daemon (a separate process, so the CPU time
// measured is the tool's own): 250 ONVIF cameras probed over WS-Discovery and each read over its
// device service (clock, information, network interface, gateway). Figures: the time from the
// search's start until every camera is read, against one search period plus 2 s (the rows
// must be complete by then), and the tool's CPU time per camera.
//
// Time runs scaled (VEXMUND_BENCH_SCALE, default 0.25) in the tool and the daemon alike;
// nominal time = wall time / scale.

#include "bench/BenchReport.h"
#include "bench/ScaledLabBench.h"
#include "camsim/DaemonProcess.h"
#include "core/IniSettings.h"
#include "discovery/OnvifSearch.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Cameras = 250;
constexpr uint32_t ListenMs = 2000; // what the search gives the probe at the default search time
constexpr double CpuPerCameraGoalMs = 5.0;

std::string WriteFleet()
{
    const std::string path = "/tmp/vexmund-onvif-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.70.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.70.0.3 255.255.0.0\n";
    for (int i = 0; i < Cameras; ++i) {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:00:00:0b:%02x:%02x", i >> 8, i & 255);
        out << "[camera]\nserial = OV" << i << "\nmac = " << mac << "\nip = 10.70." << (1 + i / 200) << "."
            << (10 + i % 200) << "\nprotocols = onvif\n";
    }
    return path;
}

bool OnvifFigures(double scale)
{
    const std::string fleet = WriteFleet();
    vx::camsim::DaemonProcess daemon({"--fleet", fleet, "--duration", "600"});
    std::remove(fleet.c_str());
    if (daemon.announced("onvif").empty()) {
        std::printf("camsim did not start its ONVIF face\n");
        return false;
    }
    setenv("VEXMUND_ONVIF_LAB", daemon.announced("onvif").c_str(), 1);
    vx::discovery::OnvifSearch search;
    const double cpuBefore = vx::bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    search.start(0, ListenMs, vx::onvif::Credentials{"admin", "739105"});
    size_t found = 0, identified = 0;
    while (search.running() && Clock::now() - start < std::chrono::seconds(600)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const vx::discovery::OnvifFound& device : search.take()) {
            ++found;
            identified += device.identified ? 1 : 0;
        }
    }
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (const vx::discovery::OnvifFound& device : search.take()) {
        ++found;
        identified += device.identified ? 1 : 0;
    }
    const double cpuMs = (vx::bench::ProcessCpuSeconds() - cpuBefore) * 1000.0;
    search.stop();
    unsetenv("VEXMUND_ONVIF_LAB");
    daemon.stop();
    const double searchPeriodMs = vx::core::DefaultSearchTime * 1000.0;
    std::printf("ONVIF search over %d cameras: %zu found, %zu read; all read %.0f ms nominal after the start "
                "(probe %u ms)\n",
                Cameras, found, identified, wallMs / scale, ListenMs);
    vx::bench::ReportFigure("  all read, ms after the search's start", wallMs / scale, " ms", vx::bench::Goal::AtMost,
                            searchPeriodMs + 2000.0);
    vx::bench::ReportFigure("  tool CPU per camera", cpuMs / Cameras, " ms", vx::bench::Goal::AtMost,
                            CpuPerCameraGoalMs);
    return identified == static_cast<size_t>(Cameras);
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::ScaledBenchMain(argc, argv, 0.25, OnvifFigures);
}

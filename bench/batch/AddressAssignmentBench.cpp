// Address assignment ("执行修改") over 250 cameras of the camsim daemon (a separate process, so
// that the CPU time measured is the tool's own), on the headless core.
//
// Figures, each with its goal:
//   - the measured time from the click to the controls coming back, over the waits the tool
//     prescribes for that many cameras: one change every 400 ms, 3000 ms before the search, the
//     first verification pass 4000 ms after it, 1500 ms before the controls come back;
//   - the tool's CPU time per camera on the UI thread, where the command runs (the whole
//     process's, with the SDK's I/O loop, is printed beside it);
//   - the cost of the read-back: the address change and the all-network switches without it,
//     then with it (the default);
//   - the longest gap of the UI event loop while the command runs (a 1 ms timer notes when it
//     fires; measured in a second run, so that the timer's own cost stays out of the CPU
//     figure). Gaps are wall time: a pause that blocked the event loop would show as its
//     nominal length times the scale, so the default scale (0.25) keeps a blocking 400 ms pause
//     at 100 ms, well above the goal.
//
// The second run moves the cameras on to another subnet in the start-address mode. The rows
// come from one SDK search read straight into the table (no logins after it: the cameras have
// no sessions to log out). Time runs scaled (VEXMUND_BENCH_SCALE, default 0.25)
// in the tool and in the daemon alike; nominal time = wall time / scale.
// Exit status: 0 when the figures could be taken (goals met or not), 1 when they could not (no
// daemon, no SDK, cameras missing from the search, a command that never ended).

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "core/ToolCore.h"
#include "batch/AddressAssignment.h"
#include "bench/ScaledLabBench.h"
#include "bench/batch/BatchBenchLab.h"
#include "camsim/DaemonProcess.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/NetGuard.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using vx::batch::AddressAssignment;

constexpr int Cameras = 250;
constexpr double RatioGoal = 1.05;
constexpr double CpuPerCameraGoalMs = 2.0;
constexpr double GapGoalMs = 50.0;

std::string WriteFleet()
{
    // The PC is 10.20.0.3; the cameras sit on 10.20.1.x and up, so the automatic mode hands out
    // 10.20.0.4 to 10.20.0.253.
    const std::string path = "/tmp/vexmund-address-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.20.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.20.0.3 255.255.0.0\n";
    for (int i = 0; i < Cameras; ++i)
        out << "[camera]\nserial = ADDR" << i << "\nmac = 02:00:00:01:" << (i >> 8) << ":" << (i & 255)
            << "\nip = 10.20." << (1 + i / 200) << "." << (10 + i % 200) << "\ngateway = 10.20.0.1\nall-network = off\n";
    return path;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}


int Succeeded(vx::discovery::DeviceTable& table)
{
    const QString success = vx::res::LoadText(vx::ids::AddressChangeSucceeded);
    int n = 0;
    for (int row = 0; row < table.RowCount(); ++row)
        n += table.GetCellText(row, 3) == success ? 1 : 0;
    return n;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

const char* Verdict(bool met) { return met ? "met" : "missed"; }

constexpr double ReadBackCostGoal = 1.05;
constexpr int SearchPeriodMs = 1000;

// The cameras the latest all-network command read back as switched.
int VerifiedSwitches(const vx::access::HeadlessWindowPort& port)
{
    if (port.commandsEnded.empty())
        return 0;
    const auto& outcomes = port.commandsEnded.back().outcomes;
    return static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(), [](const vx::access::CommandOutcome& o) {
        return o.verification == vx::access::Verification::Verified;
    }));
}

struct Measure {
    bool ended = false;
    int succeeded = 0;
    double wallMs = 0;
    double processCpu = 0;
    double uiCpu = 0;
    double longestGapMs = 0;
    double gapAtWallMs = 0;
};

double PrescribedMs()
{
    return Cameras * AddressAssignment::ModifyGapMs + AddressAssignment::SearchDelayMs + AddressAssignment::PassMs +
           AddressAssignment::FinishDelayMs;
}

// One "执行修改" over every row, to the controls coming back. With `probe` a 1 ms timer notes
// the longest time between two of its firings.
Measure RunCommand(vx::core::ToolCore& core, vx::access::HeadlessWindowPort& port, double scale, bool withProbe,
                   const std::function<void()>& click = {})
{
    Measure m;
    QEventLoop loop;
    port.commandFinishedHandler = [&loop, &m] {
        m.ended = true;
        loop.quit();
    };
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    auto last = Clock::now();
    auto longestAt = last;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        if (gap > m.longestGapMs) {
            m.longestGapMs = gap;
            longestAt = last;
        }
        last = now;
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(static_cast<int>(PrescribedMs() * scale * 3 + 30000));

    const double cpuStart = CpuSeconds();
    const double uiCpuStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    last = start;
    if (withProbe)
        probe.start(1);
    if (click)
        click();
    else
        core.addressAssignment().ChangeAddresses();
    loop.exec();
    probe.stop();
    m.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    m.processCpu = CpuSeconds() - cpuStart;
    m.uiCpu = ThreadCpuSeconds() - uiCpuStart;
    m.gapAtWallMs = std::chrono::duration<double, std::milli>(longestAt - start).count();
    m.succeeded = Succeeded(core.table());
    port.commandFinishedHandler = nullptr;
    return m;
}

void SetMode(vx::settings::AddressAssignSettings& assign, int mode, const char* start, const char* mask,
             const char* gateway)
{
    assign.mode = mode;
    vx::platform::CopyToField(assign.startAddress, start);
    vx::platform::CopyToField(assign.subnetMask, mask);
    vx::platform::CopyToField(assign.gateway, gateway);
}

bool MeasureAssignments(double scale)
{
    bool ran = false;
    {
        vx::bench::BatchBenchCore lab("vexmund-address-bench");
        vx::core::ToolCore& core = *lab.core;
        vx::access::HeadlessWindowPort& port = lab.port;
        if (core.start() != 0) {
            std::printf("SDK did not start\n");
        } else if (!lab.fillTable(Cameras, scale)) {
            std::printf("the search found %d of %d cameras\n", core.table().RowCount(), Cameras);
        } else {
            vx::settings::AddressAssignSettings& assign = core.settingsFile().settings().assign;
            // First run, automatic mode (10.20.0.4 up), without the read-back: the plain timing.
            core.access().setReadBack(false);
            SetMode(assign, 0, "", "", "");
            const Measure plain = RunCommand(core, port, scale, false);
            core.access().setReadBack(true);
            // Second run, start-address mode on another subnet (10.21.0.4 up), with the read-back
            // (the default): time and CPU, nothing else on the UI thread.
            SetMode(assign, 1, "10.21.0.4", "255.255.0.0", "10.21.0.1");
            const Measure clean = plain.ended ? RunCommand(core, port, scale, false) : Measure{};
            // Third run, on to a third subnet (10.22.0.4 up): the event-loop gaps.
            SetMode(assign, 1, "10.22.0.4", "255.255.0.0", "10.22.0.1");
            const Measure probed = clean.ended ? RunCommand(core, port, scale, true) : Measure{};
            // The all-network switches: on without the read-back, off with it.
            AddressAssignment& addresses = core.addressAssignment();
            core.access().setReadBack(false);
            const Measure switchPlain =
                probed.ended ? RunCommand(core, port, scale, false, [&] { addresses.SetAllNetwork(true); }) : Measure{};
            core.access().setReadBack(true);
            const Measure switchRead = switchPlain.ended
                                           ? RunCommand(core, port, scale, false, [&] { addresses.SetAllNetwork(false); })
                                           : Measure{};
            addresses.stop();

            const double prescribedMs = PrescribedMs();
            const double nominalMs = clean.wallMs / scale;
            const double ratio = nominalMs / prescribedMs;
            const double cpuPerCamera = clean.uiCpu * 1000 / Cameras;
            std::printf("address assignment over %d cameras (scale %.2f): first run %s, %d of %d changed and verified; "
                        "second run %s after %.2f s, %d verified; %zu messages\n",
                        Cameras, scale, clean.ended ? "ended" : "DID NOT END", clean.succeeded, Cameras,
                        probed.ended ? "ended" : "DID NOT END", probed.wallMs / 1000, probed.succeeded, port.recordedPrompts.messages.size());
            std::printf("  prescribed waits %.0f ms (%d x %d + %d + %d + %d)\n", prescribedMs, Cameras,
                        AddressAssignment::ModifyGapMs, AddressAssignment::SearchDelayMs, AddressAssignment::PassMs,
                        AddressAssignment::FinishDelayMs);
            std::printf("  time: wall %.2f s = %.0f ms nominal; ratio %.3f (goal <= %.2f): %s\n", clean.wallMs / 1000,
                        nominalMs, ratio, RatioGoal, Verdict(ratio <= RatioGoal));
            std::printf("  tool CPU on the UI thread, where the command runs: %.3f s = %.3f ms per camera "
                        "(goal <= %.1f): %s\n",
                        clean.uiCpu, cpuPerCamera, CpuPerCameraGoalMs, Verdict(cpuPerCamera <= CpuPerCameraGoalMs));
            std::printf("  tool CPU of the whole process (for reference, the SDK's I/O loop included): %.3f s = "
                        "%.2f ms per camera\n",
                        clean.processCpu, clean.processCpu * 1000 / Cameras);
            std::printf("  longest UI event-loop gap (second run): %.1f ms wall, %.0f ms nominal into the command "
                        "(goal < %.0f): %s\n",
                        probed.longestGapMs, probed.gapAtWallMs / scale, GapGoalMs,
                        Verdict(probed.ended && probed.longestGapMs < GapGoalMs));
            const double cost = clean.wallMs / plain.wallMs;
            std::printf("  read-back cost: with it %.2f s, without %.2f s wall: ratio %.3f (goal <= %.2f): %s\n",
                        clean.wallMs / 1000, plain.wallMs / 1000, cost, ReadBackCostGoal,
                        Verdict(cost <= ReadBackCostGoal));
            const double switchExtraMs = (switchRead.wallMs - switchPlain.wallMs) / scale;
            std::printf("  all-network switches: %.0f ms nominal without the read-back, %.0f ms with it (%d of %d "
                        "verified): %.0f ms more (goal <= one search period, %d ms): %s\n",
                        switchPlain.wallMs / scale, switchRead.wallMs / scale, VerifiedSwitches(port), Cameras,
                        switchExtraMs, SearchPeriodMs, Verdict(switchRead.ended && switchExtraMs <= SearchPeriodMs));
            ran = clean.ended && probed.ended && switchRead.ended;
        }
    }
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::ScaledBenchMain(argc, argv, 0.25, [](double scale) {
        return vx::bench::WithLabDaemon(WriteFleet(), 900, [scale] { return MeasureAssignments(scale); });
    });
}

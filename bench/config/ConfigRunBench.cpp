// A configuration run ("执行修改" beside "配置其他参数") of every editor section but Ethernet to
// 250 cameras of the camsim daemon (a separate process, so the CPU time measured is the
// tool's own), one worker per camera, on the headless core.
//
// Figures, each with its goal:
//   - the measured time from the click to the controls coming back, over the waits the run
//     prescribes for one device (the devices run in parallel; the search before the run has
//     logged every camera in, so the run's login returns at once): per section the 1 s label pause, the reply wait rounded to its 1 s polls (one poll for a
//     camera that answers at once), the 1 s pause after it and the 20 s restart countdowns;
//   - the tool's CPU time per camera and section (the whole process);
//   - the peak thread count and the peak memory (resident set) of the tool during the run;
//   - the cost of the read-back: the same run without it first, then with it (the default);
//   - the same ratio once more while a second process keeps one core busy (CoreLoad.h): the
//     waits must hold on a loaded machine too.
//
// Ethernet is left out: it reboots every camera onto one fixed address, after which the
// remaining sections find no session; its countdown is the same as the media sections'.
// Time runs scaled (VEXMUND_BENCH_SCALE, default 0.05) in the tool and the daemon alike.
// Exit status: 0 when the figures could be taken (goals met or not), 1 when they could not.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "core/ToolCore.h"
#include "bench/BenchReport.h"
#include "bench/CoreLoad.h"
#include "bench/ScaledLabBench.h"
#include "config/ConfigSections.h"
#include "config/ConfigTransport.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "tests/config/FilledSettings.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using vx::bench::Goal;
using vx::bench::ReportCheck;
using vx::bench::ReportFigure;

constexpr int Cameras = 250;
constexpr double RatioGoal = 1.05;
constexpr double CpuPerSectionGoalMs = 1.0;
constexpr double ReadBackCostGoal = 1.05;
constexpr int ThreadGoal = Cameras + 32;
constexpr double MemoryGoalMb = 512;

std::string WriteFleet()
{
    const std::string path = "/tmp/vexmund-config-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.30.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.30.0.3 255.255.0.0\n";
    for (int i = 0; i < Cameras; ++i)
        out << "[camera]\nserial = CFG" << i << "\nmac = 02:00:00:02:" << (i >> 8) << ":" << (i & 255)
            << "\nip = 10.30." << (1 + i / 200) << "." << (10 + i % 200) << "\ngateway = 10.30.0.1\n";
    return path;
}

// The nominal waits one device's run prescribes.
double PrescribedMs(const vx::settings::ConfigSettings& block, int& sections)
{
    using namespace vx::config;
    double ms = 0; // the search logged every camera in: the run's login returns at once
    sections = 0;
    for (const ConfigSection& section : ConfigSections()) {
        if (!SectionApplied(block, section))
            continue;
        ++sections;
        ms += LabelPauseMs;
        if (section.flag == ReplyFlag::Volume)
            ms += static_cast<double>(BuildSection(block, section).size()) * ReplyPollMs;
        else
            ms += ReplyPollMs + LabelPauseMs;
        if (section.after != AfterSuccess::None)
            ms += RestartCountdownSeconds * 1000.0;
    }
    return ms;
}

int ThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Threads:") {
            int n = 0;
            status >> n;
            return n;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct RunFigures {
    bool ended = false;
    double wallMs = 0;
    double cpu = 0;
    int peakThreads = 0;
    int completed = 0; // rows ending on the last section's success
};

// One run over every ticked row, from the click to the controls coming back.
RunFigures RunOnce(vx::core::ToolCore& core, vx::access::HeadlessWindowPort& port, double scaledPrescribedMs,
                   bool readBack)
{
    RunFigures figures;
    core.access().setReadBack(readBack);
    // The notifications of the run before may still be queued (each worker's end is one, and
    // each can end a command): they are handled before this run's end is awaited.
    {
        QEventLoop drain;
        QTimer::singleShot(200, &drain, &QEventLoop::quit);
        drain.exec();
    }
    QEventLoop loop;
    port.commandFinishedHandler = [&] {
        figures.ended = true;
        loop.quit();
    };
    figures.peakThreads = ThreadCount();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { figures.peakThreads = std::max(figures.peakThreads, ThreadCount()); });
    QTimer::singleShot(static_cast<int>(scaledPrescribedMs * 3 + 60000), &loop, &QEventLoop::quit);
    const double cpuStart = vx::bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    sampler.start(50);
    core.executeConfig();
    loop.exec();
    sampler.stop();
    figures.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figures.cpu = vx::bench::ProcessCpuSeconds() - cpuStart;
    port.commandFinishedHandler = nullptr;
    const QString lastOk = vx::res::LoadText(vx::ids::CfgVideoCapture) + vx::res::LoadText(vx::ids::CfgSucceeded);
    int shown = 0;
    for (int row = 0; row < core.table().RowCount(); ++row) {
        const QString text = core.table().GetCellText(row, 3);
        figures.completed += text == lastOk ? 1 : 0;
        // The first few rows that did not end on success, with their last text.
        if (text != lastOk && shown++ < 5)
            std::printf("  row %d ended with: %s\n", row, text.toUtf8().constData());
    }
    return figures;
}

bool Measure(double scale)
{
    bool ran = false;
    {
        vx::access::HeadlessWindowPort port;
        vx::access::WindowState state;
        const std::filesystem::path settingsDir =
            std::filesystem::temp_directory_path() / ("vexmund-config-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(settingsDir);
        vx::core::ToolCore core(port, state, settingsDir);
        port.rowUpdateHandler = [&core](const vx::access::RowUpdate& u) { core.discovery().ApplyRowUpdate(u); };
        port.notificationHandler = [&core](const vx::access::WindowNotification& n) { core.handleNotification(n); };
        QEventLoop wait;
        QObject::connect(&core, &vx::core::ToolCore::firstSearchSettled, &wait, &QEventLoop::quit);
        if (core.start() != 0) {
            std::printf("SDK did not start\n");
        } else if (!core.startFirstSearch()) {
            std::printf("the search did not start (no adapter)\n");
        } else {
            QTimer::singleShot(static_cast<int>(120000 * scale + 60000), &wait, &QEventLoop::quit);
            wait.exec();
            const int rows = core.table().RowCount();
            if (rows != Cameras) {
                std::printf("the search found %d of %d cameras\n", rows, Cameras);
            } else {
                for (int row = 0; row < rows; ++row)
                    core.table().SetTicked(row, true);
                const vx::settings::ConfigSettings block = vx::test::AcceptableSettings();
                core.settingsFile().settings() = block;
                int sections = 0;
                const double prescribedMs = PrescribedMs(block, sections);
                // The same run twice: without the read-back (the plain timing), then with it.
                const RunFigures plain = RunOnce(core, port, prescribedMs * scale, false);
                const RunFigures run = RunOnce(core, port, prescribedMs * scale, true);
                // Once more, with a second process spinning on one core (it ends by itself).
                vx::bench::CoreLoad load;
                const bool loaded = load.start(static_cast<int>(prescribedMs * scale * 3 / 1000) + 60);
                const RunFigures underLoad = RunOnce(core, port, prescribedMs * scale, true);
                load.stop();
                const bool ended = plain.ended && run.ended && underLoad.ended;

                std::printf("configuration run of %d sections to %d cameras (scale %.2f): %s, %d rows ended on "
                            "the last section's success\n",
                            sections, Cameras, scale, ended ? "ended" : "DID NOT END", run.completed);
                std::printf("  prescribed waits of one device: %.0f ms nominal; measured %.2f s wall = %.0f ms nominal "
                            "(%.2f s without the read-back)\n",
                            prescribedMs, run.wallMs / 1000, run.wallMs / scale, plain.wallMs / 1000);
                ReportFigure("  wall time over the prescribed waits", run.wallMs / scale / prescribedMs, "", Goal::AtMost,
                             RatioGoal);
                std::printf("  with one core kept busy by another process%s: measured %.2f s wall = %.0f ms nominal\n",
                            loaded ? "" : " (NOT STARTED)", underLoad.wallMs / 1000, underLoad.wallMs / scale);
                ReportFigure("  wall time over the prescribed waits, one core busy", underLoad.wallMs / scale / prescribedMs,
                             "", Goal::AtMost, RatioGoal);
                ReportFigure("  read-back cost: time with it over time without", run.wallMs / plain.wallMs, "",
                             Goal::AtMost, ReadBackCostGoal);
                ReportFigure("  tool CPU per camera and section", run.cpu * 1000 / (Cameras * sections), " ms",
                             Goal::AtMost, CpuPerSectionGoalMs);
                ReportFigure("  peak thread count", run.peakThreads, "", Goal::AtMost, ThreadGoal);
                ReportFigure("  peak memory (resident)", PeakRssMb(), " MB", Goal::AtMost, MemoryGoalMb);
                ReportCheck("  every camera configured",
                            run.completed == Cameras && plain.completed == Cameras && underLoad.completed == Cameras,
                            "all rows end on success");
                ran = ended;
            }
        }
        core.stop();
        std::filesystem::remove_all(settingsDir);
    }
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::ScaledBenchMain(argc, argv, 0.05, [](double scale) {
        return vx::bench::WithLabDaemon(WriteFleet(), 1800, [scale] { return Measure(scale); });
    });
}

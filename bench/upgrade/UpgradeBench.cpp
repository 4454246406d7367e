// The one-key firmware upgrade of many cameras of the camsim daemon (a separate process, so
// that the memory measured is the tool's own), on the headless core, all the way to "升级成功".
//
// Each configuration (100 cameras with a 64 MiB package, then 250 with 16 MiB) has a daemon of
// its own with three groups of cameras:
//   - one camera upgraded alone first: its whole time holds every prescribed wait once (the
//     addresses moved and back, the watcher periods, the camera's check and restart, the 15 s
//     before the login after the restart), and its transfer (from the upload's start to its end,
//     the engine's step events);
//   - N cameras upgraded at once by the tool;
//   - twice N cameras that the SDK alone (in a child process, no tool around it) sends the
//     package to in parallel, N before the tool's runs and N after them: the transfer of N
//     packages at the rate the SDK and the simulator allow. They are off the network while the
//     tool runs, so its search does not find them. Two measurements, because the rate moves
//     with whatever else the machine does; the reference takes their mean.
// The reference is the single camera's time without its transfer plus the SDK's time for N
// packages; the figure is the run of N cameras over it (goal at most 1.15).
//
// Also reported: where the time of the run goes (UpgradeTimeline.h), how many cameras were
// verified, each camera's time from its return after the restart to its verified version (the
// daemon's own view, CameraReturns.h), the tool's peak resident memory above the idle tool (goal:
// under 64 MiB) and how often the package file was read (goal: once).
//
// The cameras restart with the silent-reboot fault: while off they answer no connection, as real
// cameras do.
//
// Settings (environment): VEXMUND_BENCH_SCALE (default 0.25); VEXMUND_BENCH_CAMERAS and
// VEXMUND_BENCH_PACKAGE_MIB run that one configuration instead of the two. Exit status 0 when the
// figures could be taken.

#include "access/HeadlessWindowPort.h"
#include "access/LoginService.h"
#include "access/WindowState.h"
#include "bench/BenchReport.h"
#include "bench/upgrade/CameraReturns.h"
#include "bench/upgrade/SdkTransferReference.h"
#include "bench/upgrade/UpgradeTimeline.h"
#include "camsim/ControlClient.h"
#include "camsim/DaemonProcess.h"
#include "core/ToolCore.h"
#include "firmware/FmwPackageWriter.h"
#include "firmware/upgrade/UpgradeEngine.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double RatioGoal = 1.15;
constexpr double MemoryGoalMiB = 64;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

// "VmRSS" (now) or "VmHWM" (peak since the last reset) of this process.
double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size()) / 1024;
    return 0;
}

// Starts the peak anew from the current size (the package built earlier stays out of it).
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string CameraAddress(int i)
{
    return "10.30." + std::to_string(1 + i / 200) + "." + std::to_string(10 + i % 200);
}

// Cameras [0, toolCameras) for the tool (restarting silently), then `referenceCameras` for the
// SDK alone.
std::string WriteFleet(int toolCameras, int referenceCameras)
{
    const std::string path = "/tmp/vexmund-upgrade-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.30.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.30.0.3 255.255.0.0\n";
    for (int i = 0; i < toolCameras + referenceCameras; ++i)
        out << "[camera]\nserial = UPG" << i << "\nmac = 02:00:00:03:" << (i >> 8) << ":" << (i & 255)
            << "\nip = " << CameraAddress(i) << "\ngateway = 10.30.0.1\n"
            << (i < toolCameras ? "faults = silent-reboot\n" : "");
    return path;
}

// Takes cameras off the network through the daemon's control channel, or brings them back.
bool SetOnline(const std::string& lab, int first, int count, bool online)
{
    const size_t colon = lab.rfind(':');
    uint32_t ip = 0;
    vx::camsim::ControlClient client;
    if (colon == std::string::npos || !vx::platform::ParseIpv4(lab.substr(0, colon), ip) ||
        !client.connect(ip, static_cast<uint16_t>(std::atoi(lab.c_str() + colon + 1))))
        return false;
    for (int i = first; i < first + count; ++i)
        if (client.command((online ? "online #" : "offline #") + std::to_string(i)).rfind("ok", 0) != 0)
            return false;
    return true;
}

struct Run {
    bool ended = false;
    int succeeded = 0;
    double wallMs = 0;
    QString firstFailure; // the status texts of the first camera that did not succeed
    // Each camera's "升级成功" (wall time), by serial number.
    std::map<std::string, Clock::time_point> succeededAt;
    vx::bench::UpgradeTimeline timeline{Clock::now()};
};

// Upgrades the rows [first, last).
Run Upgrade(vx::core::ToolCore& core, vx::access::HeadlessWindowPort& port, const std::string& file, int first,
            int last, double limitMs)
{
    vx::discovery::DeviceTable& table = core.table();
    for (int row = 0; row < table.RowCount(); ++row)
        table.SetTicked(row, row >= first && row < last);
    Run run;
    QEventLoop loop;
    const auto start = Clock::now();
    run.timeline = vx::bench::UpgradeTimeline(start);
    const QString succeededText = vx::res::LoadText(vx::ids::UpgradeSucceeded);
    // Each camera's status texts: the address restore after the upgrade writes its own text over
    // the upgrade's, so a failure is told by the texts that came before.
    std::map<const DeviceRecord*, QStringList> statuses;
    auto apply = port.rowUpdateHandler;
    port.rowUpdateHandler = [&, apply](const vx::access::RowUpdate& u) {
        if (u.column() == vx::access::StatusColumn && u.device())
            statuses[u.device().get()].append(u.text());
        if (u.text() == succeededText && u.device())
            run.succeededAt.emplace(RecordText(*u.device(), u.device()->serialNumber), Clock::now());
        apply(u);
    };
    port.stepHandler = [&](const vx::access::HeadlessWindowPort::StepSeen& step) { run.timeline.onStep(step); };
    port.commandFinishedHandler = [&] {
        run.ended = true;
        loop.quit();
    };
    QTimer::singleShot(static_cast<int>(limitMs), &loop, &QEventLoop::quit);
    core.upgrade().OneKeyUpgrade(QString::fromStdString(file));
    if (!run.ended)
        loop.exec();
    run.timeline.ended(Clock::now());
    run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (int row = first; row < last; ++row) {
        // The record's result: the address restore after the upgrade may write its own row text.
        const DevicePtr device = table.RowDevice(row);
        const bool succeeded = device && device->result.load() == CommandResult::Success;
        run.succeeded += succeeded ? 1 : 0;
        if (!succeeded && run.firstFailure.isEmpty()) {
            QStringList texts = statuses[device.get()];
            texts.removeDuplicates();
            run.firstFailure = texts.mid(std::max<qsizetype>(0, texts.size() - 6)).join(QStringLiteral(" | "));
        }
    }
    port.rowUpdateHandler = apply;
    port.stepHandler = nullptr;
    port.commandFinishedHandler = nullptr;
    return run;
}

bool WritePackage(const std::string& file, int packageMiB)
{
    vx::firmware::FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(4, "IPC_HI3516EV300_V9.0.0.1_X");
    writer.addImage(0x10, std::vector<uint8_t>(static_cast<size_t>(packageMiB) << 20, 0x5A));
    std::string error;
    if (writer.writeFile(file, error))
        return true;
    std::printf("package not written: %s\n", error.c_str());
    return false;
}

// From each camera's return (the daemon's view) to its "升级成功", nominal ms, sorted.
std::vector<double> BackToVerified(const Run& run, const vx::bench::CameraReturns& returns, double scale)
{
    std::vector<double> spans;
    for (const auto& [serial, verified] : run.succeededAt)
        if (const auto back = returns.returnOf(serial))
            spans.push_back(std::chrono::duration<double, std::milli>(verified - *back).count() / scale);
    std::sort(spans.begin(), spans.end());
    return spans;
}

// The single run's transfer: its device from the upload's start to its end.
double SingleTransferMs(const Run& single, vx::core::ToolCore& core, double scale)
{
    const DevicePtr device = core.table().RowDevice(0);
    return device ? single.timeline.spanMs(device.get(), vx::bench::UpgradeTimeline::UploadStarted,
                                           vx::bench::UpgradeTimeline::UploadDone, scale)
                  : -1;
}

bool RunBench(double scale, int cameras, int packageMiB)
{
    // The single camera and the tool's cameras first, the SDK's two groups after them.
    const int toolCameras = cameras + 1;
    const std::string fleet = WriteFleet(toolCameras, 2 * cameras);
    // Room for every package at once (the tool's and the SDK's).
    const std::string room = std::to_string(static_cast<long long>(2 * cameras + 1) * packageMiB + 64);
    vx::camsim::DaemonProcess daemon({"--fleet", fleet, "--duration", "3600", "--package-room-mib", room});
    std::remove(fleet.c_str());
    if (daemon.address().empty()) {
        std::printf("camsim did not start\n");
        return false;
    }
    setenv("VEXMUND_LAB", daemon.address().c_str(), 1);
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("vexmund-upgrade-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    bool ran = false;
    const std::string file = (work / "fw.bin").string();
    // The SDK's transfer to one group of reference cameras (the first after the tool's cameras,
    // or the second), which are off the network before and after it.
    const auto sdkTransfer = [&](int group) {
        const int first = toolCameras + group * cameras;
        std::vector<std::string> addresses;
        for (int i = first; i < first + cameras; ++i)
            addresses.push_back(CameraAddress(i));
        double seconds = -1;
        if (SetOnline(daemon.address(), first, cameras, true))
            seconds = vx::bench::MeasureSdkTransfer(addresses, file);
        if (seconds < 0 || !SetOnline(daemon.address(), first, cameras, false)) {
            std::printf("the SDK's reference transfer failed\n");
            return -1.0;
        }
        return seconds;
    };
    double sdkBefore = -1;
    if (WritePackage(file, packageMiB) && SetOnline(daemon.address(), toolCameras, 2 * cameras, false))
        sdkBefore = sdkTransfer(0);
    if (sdkBefore >= 0) {
        vx::access::HeadlessWindowPort port;
        vx::access::WindowState state;
        vx::core::ToolCore core(port, state, work);
        port.rowUpdateHandler = [&core](const vx::access::RowUpdate& u) { core.discovery().ApplyRowUpdate(u); };
        port.notificationHandler = [&core](const vx::access::WindowNotification& n) { core.handleNotification(n); };
        QEventLoop settle;
        QObject::connect(&core, &vx::core::ToolCore::firstSearchSettled, &settle, &QEventLoop::quit);
        if (core.start() != 0 || !core.startFirstSearch()) {
            std::printf("SDK or search did not start\n");
        } else {
            QTimer::singleShot(static_cast<int>(120000 * scale + 30000), &settle, &QEventLoop::quit);
            settle.exec();
            if (core.table().RowCount() != toolCameras) {
                std::printf("the search found %d of %d cameras\n", core.table().RowCount(), toolCameras);
            } else {
                const double idleMiB = StatusMiB("VmRSS");
                ResetPeak();
                const double limitMs = 3600000 * scale;
                const Run single = Upgrade(core, port, file, 0, 1, limitMs);
                const uint64_t singleReads = core.upgrade().packageReads();
                vx::bench::CameraReturns returns;
                const bool watching = returns.start(daemon.address());
                const Run all = Upgrade(core, port, file, 1, toolCameras, limitMs);
                returns.stop();
                const double peakAbove = StatusMiB("VmHWM") - idleMiB;
                const double sdkAfter = sdkTransfer(1);
                const double sdkSeconds = sdkAfter >= 0 ? (sdkBefore + sdkAfter) / 2 : sdkBefore;

                const double singleMs = single.wallMs / scale;
                const double singleTransferMs = SingleTransferMs(single, core, scale);
                const double sdkMs = sdkSeconds * 1000 / scale;
                const double referenceMs = singleMs - singleTransferMs + sdkMs;
                const double toolTransferMs = all.timeline.lastMs(vx::bench::UpgradeTimeline::UploadDone, scale) -
                                              all.timeline.firstMs(vx::bench::UpgradeTimeline::UploadStarted, scale);
                std::printf("one-key upgrade of %d cameras with a %d MiB package (scale %.2f)\n", cameras, packageMiB,
                            scale);
                std::printf("  single camera: %s, %.0f ms nominal, its transfer %.0f ms, package read %llu time(s)\n",
                            single.ended && single.succeeded == 1 ? "succeeded" : "FAILED", singleMs,
                            singleTransferMs, static_cast<unsigned long long>(singleReads));
                std::printf("  the SDK alone, %d packages in parallel: %.0f ms nominal (%.0f MB/s); before the tool's "
                            "runs %.0f ms, after them %.0f ms\n",
                            cameras, sdkMs, static_cast<double>(cameras) * packageMiB * 1.048576 / sdkSeconds,
                            sdkBefore * 1000 / scale, sdkAfter * 1000 / scale);
                std::printf("  reference: %.0f - %.0f + %.0f = %.0f ms nominal\n", singleMs, singleTransferMs, sdkMs,
                            referenceMs);
                std::printf("  all cameras: %s, %d of %d succeeded, %.0f ms nominal; the tool's transfers took %.0f ms "
                            "(first start to last end)\n",
                            all.ended ? "ended" : "DID NOT END", all.succeeded, cameras, all.wallMs / scale,
                            toolTransferMs);
                all.timeline.print(scale);
                const std::vector<double> back = BackToVerified(all, returns, scale);
                if (!watching || back.empty()) {
                    std::printf("  cameras' returns not seen (control channel %s)\n", watching ? "answered" : "unreachable");
                } else {
                    std::printf("  from a camera's return to its verified version, %zu cameras: median %.0f ms, "
                                "slowest %.0f ms nominal\n",
                                back.size(), back[back.size() / 2], back.back());
                    vx::bench::ReportFigure("slowest camera from its return to its verified version", back.back(), " ms",
                                            vx::bench::Goal::AtMost, vx::access::RestartRetryMs);
                }
                vx::bench::ReportFigure("time over the reference", all.wallMs / scale / referenceMs, "",
                                        vx::bench::Goal::AtMost, RatioGoal);
                vx::bench::ReportFigure("cameras verified", all.succeeded, "", vx::bench::Goal::AtLeast, cameras);
                vx::bench::ReportFigure("peak resident memory above the idle tool", peakAbove, " MiB",
                                        vx::bench::Goal::AtMost, MemoryGoalMiB);
                vx::bench::ReportFigure("package reads in the run of all cameras",
                                        static_cast<double>(core.upgrade().packageReads()), "",
                                        vx::bench::Goal::AtMost, 1);
                if (!all.firstFailure.isEmpty() || !single.firstFailure.isEmpty())
                    std::printf("  first failure shown: %s\n",
                                (single.firstFailure.isEmpty() ? all.firstFailure : single.firstFailure).toUtf8().constData());
                ran = single.ended && all.ended && singleTransferMs >= 0 && sdkAfter >= 0;
            }
        }
        core.stop();
    }
    daemon.stop();
    unsetenv("VEXMUND_LAB");
    // The package and the settings go with the folder.
    std::filesystem::remove_all(work);
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    vx::platform::SetNetGuardLoopbackOnly(true);
    if (argc >= 3 && std::strcmp(argv[1], "--sdk-transfer") == 0)
        return vx::bench::RunSdkTransferChild(std::vector<std::string>(argv + 3, argv + argc), argv[2]);
    double scale = 0;
    if (!vx::bench::ReadBenchScale(0.25, scale))
        return 2;
    vx::platform::SetTimeScale(scale);
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int cameras = EnvInt("VEXMUND_BENCH_CAMERAS", 0);
    const int packageMiB = EnvInt("VEXMUND_BENCH_PACKAGE_MIB", 0);
    if (cameras > 0 || packageMiB > 0)
        return RunBench(scale, cameras > 0 ? cameras : 100, packageMiB > 0 ? packageMiB : 64) ? 0 : 1;
    const bool ran = RunBench(scale, 100, 64);
    return RunBench(scale, 250, 16) && ran ? 0 : 1;
}

// The one-key firmware upgrade of many cameras of the camsim daemon (a separate process, so
// that the memory measured is the tool's own), on the headless core, all the way to "升级成功".
//
// Two runs in one daemon: first one camera alone, then every camera at once. The first gives
// the single-upload rate (package size over the time from the row's first progress text to its
// "上传完成": the transfer alone, polled once a nominal second)
// and the whole single-camera time, which holds every prescribed wait once (the watcher
// periods, the camera's check and restart, the 15 s before the login after the restart).
// The prescribed time of the second run is that single time plus the transfer of the other
// cameras' packages at the single rate; the figure is the measured time over it.
//
// Also reported: the tool's peak resident memory above the idle tool (goal: under 64 MiB, not
// growing with package size times cameras) and how often the package file was read.
//
// Settings (environment): VEXMUND_BENCH_SCALE (default 0.25), VEXMUND_BENCH_CAMERAS (100),
// VEXMUND_BENCH_PACKAGE_MIB (64). Exit status 0 when the figures could be taken.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "access/LoginService.h"
#include "core/ToolCore.h"
#include "bench/BenchReport.h"
#include "bench/upgrade/CameraReturns.h"
#include "camsim/DaemonProcess.h"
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
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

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

std::string WriteFleet(int cameras)
{
    const std::string path = "/tmp/vexmund-upgrade-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.30.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.30.0.3 255.255.0.0\n";
    for (int i = 0; i < cameras; ++i)
        out << "[camera]\nserial = UPG" << i << "\nmac = 02:00:00:03:" << (i >> 8) << ":" << (i & 255)
            << "\nip = 10.30.1." << (10 + i) << "\ngateway = 10.30.0.1\nfaults = silent-reboot\n";
    return path;
}

struct Run {
    bool ended = false;
    int succeeded = 0;
    double wallMs = 0;
    double firstUploadDoneMs = 0;  // from the click to the first "上传完成"
    double firstProgressMs = 0;    // from the click to the first progress text ("上传文件 n%")
    QString firstFailure;         // the status texts of the first camera that did not succeed
    double lastUploadDoneMs = 0;  // the last camera's "上传完成"
    double lastUpgradingMs = 0;   // the last camera's "正在升级" (package accepted, restarting)
    double firstSucceededMs = 0;  // the first camera's "升级成功"
    // Each camera's "升级成功" (wall time), by serial number.
    std::map<std::string, Clock::time_point> succeededAt;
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
    const QString uploaded = vx::res::LoadText(vx::ids::UploadCompleteVerifying);
    const QString progress = vx::res::LoadText(vx::ids::UploadingFile) + QLatin1Char(' ');
    const QString upgrading = vx::res::LoadText(vx::ids::Upgrading);
    const QString succeededText = vx::res::LoadText(vx::ids::UpgradeSucceeded);
    // Each camera's status texts: the address restore after the upgrade writes its own text over
    // the upgrade's, so a failure is told by the texts that came before.
    std::map<const DeviceRecord*, QStringList> statuses;
    auto apply = port.rowUpdateHandler;
    port.rowUpdateHandler = [&, apply](const vx::access::RowUpdate& u) {
        const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (u.column() == vx::access::StatusColumn && u.device())
            statuses[u.device().get()].append(u.text());
        if (run.firstProgressMs == 0 && u.text().startsWith(progress))
            run.firstProgressMs = now;
        if (u.text().startsWith(uploaded)) {
            run.firstUploadDoneMs = run.firstUploadDoneMs == 0 ? now : run.firstUploadDoneMs;
            run.lastUploadDoneMs = now;
        }
        if (u.text() == upgrading)
            run.lastUpgradingMs = now;
        if (run.firstSucceededMs == 0 && u.text() == succeededText)
            run.firstSucceededMs = now;
        if (u.text() == succeededText && u.device())
            run.succeededAt.emplace(RecordText(*u.device(), u.device()->serialNumber), Clock::now());
        apply(u);
    };
    port.commandFinishedHandler = [&] {
        run.ended = true;
        loop.quit();
    };
    QTimer::singleShot(static_cast<int>(limitMs), &loop, &QEventLoop::quit);
    core.upgrade().OneKeyUpgrade(QString::fromStdString(file));
    if (!run.ended)
        loop.exec();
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
    port.commandFinishedHandler = nullptr;
    return run;
}

bool RunBench(double scale, int cameras, int packageMiB)
{
    // One camera more than the run of all: the single run upgrades it first.
    const std::string fleet = WriteFleet(cameras + 1);
    // Room for every camera's package at once: the simulator holds each until it has checked it.
    const std::string room = std::to_string(static_cast<long long>(cameras + 1) * packageMiB + 64);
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
    {
        const std::string file = (work / "fw.bin").string();
        {
            vx::firmware::FmwPackageWriter writer;
            writer.setType(3);
            writer.addText(4, "IPC_HI3516EV300_V9.0.0.1_X");
            writer.addImage(0x10, std::vector<uint8_t>(static_cast<size_t>(packageMiB) << 20, 0x5A));
            std::string error;
            if (!writer.writeFile(file, error)) {
                std::printf("package not written: %s\n", error.c_str());
                return false;
            }
        }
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
            if (core.table().RowCount() != cameras + 1) {
                std::printf("the search found %d of %d cameras\n", core.table().RowCount(), cameras + 1);
            } else {
                const double idleMiB = StatusMiB("VmRSS");
                ResetPeak();
                const double limitMs = 3600000 * scale;
                const Run single = Upgrade(core, port, file, 0, 1, limitMs);
                const uint64_t singleReads = core.upgrade().packageReads();
                vx::bench::CameraReturns returns;
                const bool watching = returns.start(daemon.address());
                const Run all = Upgrade(core, port, file, 1, cameras + 1, limitMs);
                returns.stop();
                // From a camera's return (the daemon's view, polled every 20 ms of wall time)
                // to its "升级成功".
                std::vector<double> backToVerified;
                for (const auto& [serial, verified] : all.succeededAt)
                    if (const auto back = returns.returnOf(serial))
                        backToVerified.push_back(std::chrono::duration<double, std::milli>(verified - *back).count() / scale);
                std::sort(backToVerified.begin(), backToVerified.end());
                const double peakAbove = StatusMiB("VmHWM") - idleMiB;
                const double singleNominal = single.wallMs / scale;
                // The transfer alone: from its first progress text to "上传完成" (the login, the
                // version read and the submission before it are waits the single time holds).
                const double uploadNominal = (single.firstUploadDoneMs - single.firstProgressMs) / scale;
                const double prescribed = singleNominal + (cameras - 1) * uploadNominal;
                std::printf("one-key upgrade of %d cameras with a %d MiB package (scale %.2f)\n", cameras, packageMiB,
                            scale);
                std::printf("  single camera: %s, %.0f ms nominal, transfer %.0f ms nominal (%.1f MiB/s "
                            "nominal), package read %llu time(s)\n",
                            single.ended && single.succeeded == 1 ? "succeeded" : "FAILED", singleNominal,
                            uploadNominal, packageMiB / (uploadNominal / 1000),
                            static_cast<unsigned long long>(singleReads));
                std::printf("  all cameras: %s, %d of %d succeeded, %.0f ms nominal; prescribed %.0f ms\n",
                            all.ended ? "ended" : "DID NOT END", all.succeeded, cameras, all.wallMs / scale, prescribed);
                std::printf("  all cameras: last upload done at %.0f ms, last restart begun at %.0f ms, first "
                            "success at %.0f ms nominal\n",
                            all.lastUploadDoneMs / scale, all.lastUpgradingMs / scale, all.firstSucceededMs / scale);
                if (!watching || backToVerified.empty()) {
                    std::printf("  cameras' returns not seen (control channel %s)\n", watching ? "answered" : "unreachable");
                } else {
                    std::printf("  from a camera's return to its verified version, %zu cameras: median %.0f ms, "
                                "slowest %.0f ms nominal\n",
                                backToVerified.size(), backToVerified[backToVerified.size() / 2], backToVerified.back());
                    vx::bench::ReportFigure("slowest camera from its return to its verified version", backToVerified.back(),
                                            " ms", vx::bench::Goal::AtMost, vx::access::RestartRetryMs);
                }
                vx::bench::ReportFigure("time over the prescribed waits", all.wallMs / scale / prescribed, "",
                                        vx::bench::Goal::AtMost, RatioGoal);
                vx::bench::ReportFigure("peak resident memory above the idle tool", peakAbove, " MiB",
                                        vx::bench::Goal::AtMost, MemoryGoalMiB);
                vx::bench::ReportFigure("package reads in the run of all cameras",
                                        static_cast<double>(core.upgrade().packageReads()), "",
                                        vx::bench::Goal::AtMost, 1);
                if (!all.firstFailure.isEmpty() || !single.firstFailure.isEmpty())
                    std::printf("  first failure shown: %s\n",
                                (single.firstFailure.isEmpty() ? all.firstFailure : single.firstFailure).toUtf8().constData());
                ran = single.ended && all.ended;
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
    double scale = 0;
    if (!vx::bench::ReadBenchScale(0.25, scale))
        return 2;
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    vx::platform::SetNetGuardLoopbackOnly(true);
    vx::platform::SetTimeScale(scale);
    QCoreApplication app(argc, argv);
    const bool ran = RunBench(scale, EnvInt("VEXMUND_BENCH_CAMERAS", 100), EnvInt("VEXMUND_BENCH_PACKAGE_MIB", 64));
    return ran ? 0 : 1;
}

// The maintenance commands over 250 cameras of the camsim daemon (a separate process, so that
// the CPU time measured is the tool's own), on the headless core, one after another:
// time synchronisation (with the logins it starts with), the time synchronisation again over
// the sessions the logins left, without and with the read-back of the clocks, simple restore,
// reboot, full restore. Then the time synchronisation and the reboot over 250 ONVIF cameras of
// a second daemon, against the waits the same commands prescribe over SDK cameras.
//
// Figures, each with its goal, per command:
//   - the time from the click to the command's notification, as a ratio to the waits the
//     commands prescribe for that many cameras (printed as a sum of their parts): the logins
//     300 ms apart, the fixed pauses, one poll of each bounded wait the cameras answer within;
//   - the tool's CPU time per camera (the whole process: worker, SDK I/O, callbacks, UI);
//   - the time synchronisation with read-back against the one without (the reads run while
//     the command waits, so it may only get longer by the reads of the last answers).
// Time runs scaled (VEXMUND_BENCH_SCALE, default 0.25) in the tool and in the daemon alike;
// nominal time = wall time / scale. Exit status: 0 when the figures could be taken (goals met
// or not), 1 when they could not.

#include "bench/BenchReport.h"
#include "bench/ScaledLabBench.h"
#include "access/BatchLogin.h"
#include "batch/BatchEngine.h"
#include "batch/BatchEvents.h"
#include "batch/DeviceSettings.h"
#include "camsim/DaemonProcess.h"
#include "discovery/DeviceSearch.h"
#include "discovery/DeviceTable.h"
#include "config/ConfigTransport.h"
#include "platform/CodePage.h"
#include "bench/batch/BatchBenchLab.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace vx::batch;

constexpr int Cameras = 250;
constexpr double RatioGoal = 1.05;
constexpr double CpuPerCameraGoalMs = 5.0;
constexpr double ReadBackRatioGoal = 1.05;
constexpr uint32_t CameraRebootMs = 2000;

// The cameras' fleet; `onvif` makes them ONVIF-only cameras.
std::string WriteFleet(bool onvif = false)
{
    const std::string path = "/tmp/vexmund-maintenance-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.30.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.30.0.3 255.255.0.0\n";
    for (int i = 0; i < Cameras; ++i) {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:00:00:02:%02x:%02x", i >> 8, i & 255);
        out << "[camera]\nserial = MNT" << i << "\nmac = " << mac << "\nip = 10.30." << (1 + i / 200) << "."
            << (10 + i % 200) << "\ngateway = 10.30.0.1\nreboot-ms = " << CameraRebootMs << "\n"
            << (onvif ? "protocols = onvif\n" : "");
    }
    return path;
}

// The settings block with the custom version text the device-setting runs send.
const vx::settings::ConfigSettings& ProductNameBlock(vx::bench::BatchBenchCore& lab)
{
    vx::settings::ConfigSettings& block = lab.core->settingsFile().settings();
    vx::platform::CopyToField(block.productName, "VX-BENCH");
    return block;
}

struct Command {
    const char* name;
    int notification;
    std::function<void(BatchEngine&)> click;
    double prescribedMs;
    const char* parts;
    bool readBack = true;
};

// What a command's notification said: its successes.
struct Ran {
    double nominalMs = -1; // negative when it did not finish
    int successes = 0;
};

// Waits (event loop running) until every row's session answers a request again: the cameras
// a command restarted are back and the SDK has taken their sessions up. Rows without a session
// (before the first logins) are not waited for.
bool SessionsBack(vx::discovery::DeviceTable& table, double scale)
{
    const auto limit = Clock::now() + std::chrono::duration<double>(60 * scale + 30);
    for (int row = 0; row < table.RowCount(); ++row) {
        const int handle = table.RowDevice(row)->sessionHandle.load();
        while (handle > 0 && IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM") != 0) {
            if (Clock::now() > limit)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    return true;
}

// The nominal time the command took (negative when it did not finish) and its successes.
Ran RunCommand(vx::bench::BatchBenchCore& lab, const Command& command, double scale)
{
    QEventLoop loop;
    bool notified = false;
    Ran ran;
    lab.port.notificationHandler = [&](const vx::access::WindowNotification& n) {
        lab.core->handleNotification(n);
        if (n.code() == command.notification) {
            notified = true;
            if (const auto* counts = dynamic_cast<const vx::access::CountsNotification*>(&n))
                ran.successes = counts->successes();
            loop.quit();
        }
    };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(static_cast<int>(command.prescribedMs * scale * 3 + 60000));

    lab.core->access().setReadBack(command.readBack);
    const double cpuStart = vx::bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    command.click(lab.core->batch());
    loop.exec();
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpu = vx::bench::ProcessCpuSeconds() - cpuStart;
    const double nominalMs = wallMs / scale;
    std::printf("%s over %d cameras: %s after %.2f s wall = %.0f ms nominal; prescribed %.0f ms (%s); %zu message(s)\n",
                command.name, Cameras, notified ? "finished" : "DID NOT FINISH", wallMs / 1000, nominalMs,
                command.prescribedMs, command.parts, lab.port.recordedPrompts.messages.size());
    if (!notified)
        return ran;
    // Every command holds the controls until its notification has been handled on this thread
    // (FinishCommand is posted): a click before that would be ignored.
    const auto controlsLimit = Clock::now() + std::chrono::seconds(30);
    while (!lab.port.commandControlsEnabled && Clock::now() < controlsLimit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::string what = std::string("  ") + command.name + " time / prescribed waits";
    vx::bench::ReportFigure(what.c_str(), nominalMs / command.prescribedMs, "", vx::bench::Goal::AtMost, RatioGoal);
    what = std::string("  ") + command.name + " tool CPU per camera";
    vx::bench::ReportFigure(what.c_str(), cpu * 1000 / Cameras, " ms", vx::bench::Goal::AtMost, CpuPerCameraGoalMs);
    lab.port.recordedPrompts.messages.clear();
    ran.nominalMs = nominalMs;
    return ran;
}

bool RunOnLab(double scale)
{
    bool ran = false;
    {
        vx::bench::BatchBenchCore lab("vexmund-maintenance-bench");
        if (!lab.start()) {
            std::printf("SDK did not start\n");
        } else if (!lab.fillTable(Cameras, scale)) {
            std::printf("the search found %d of %d cameras\n", lab.core->table().RowCount(), Cameras);
        } else {
            const double logins = Cameras * static_cast<double>(vx::access::LoginQueueSpacingMs);
            const Command commands[] = {
                {"time synchronisation", MsgTimeSyncFinished, [](BatchEngine& b) { b.SyncTime(); },
                 logins + TimeSyncFirstPauseMs + TimeSyncLastPauseMs, "250 logins x 300 + 2000 + 2000"},
                {"time synchronisation without read-back", MsgTimeSyncFinished, [](BatchEngine& b) { b.SyncTime(); },
                 TimeSyncFirstPauseMs + TimeSyncLastPauseMs, "2000 + 2000", false},
                {"time synchronisation with read-back", MsgTimeSyncFinished, [](BatchEngine& b) { b.SyncTime(); },
                 TimeSyncFirstPauseMs + TimeSyncLastPauseMs, "2000 + 2000", true},
                // A device setting, one camera after another: label pause, one reply poll, pause.
                {"custom version text without read-back", MsgDeviceSettingFinished,
                 [&lab](BatchEngine& b) { b.ApplySettingToTicked(DeviceSetting::ProductName, ProductNameBlock(lab)); },
                 Cameras * (2.0 * vx::config::LabelPauseMs + vx::config::ReplyPollMs), "250 x (1000 + 1000 + 1000)",
                 false},
                {"custom version text with read-back", MsgDeviceSettingFinished,
                 [&lab](BatchEngine& b) { b.ApplySettingToTicked(DeviceSetting::ProductName, ProductNameBlock(lab)); },
                 Cameras * (2.0 * vx::config::LabelPauseMs + vx::config::ReplyPollMs), "250 x (1000 + 1000 + 1000)",
                 true},
                {"simple restore", MsgRestoreFinished, [](BatchEngine& b) { b.SimpleRestore(); },
                 AnswerPollMs + SimpleRestoreRestartMs, "one 1000 ms poll + 20000"},
                {"reboot", MsgRebootFinished, [](BatchEngine& b) { b.RebootDevices(); }, RebootLastPauseMs, "2000"},
                {"full restore", MsgRestoreFinished, [](BatchEngine& b) { b.FullRestore(); },
                 FullRestoreFirstPauseMs + FullRestoreSearchSettleMs + FullRestoreSearchPassMs + FullRestoreLastPauseMs,
                 "10000 + 1000 + one 1500 ms search pass + 1500"},
            };
            ran = true;
            double tookMs[std::size(commands)] = {};
            for (size_t i = 0; i < std::size(commands); ++i) {
                if (!SessionsBack(lab.core->table(), scale)) {
                    std::printf("the sessions did not come back before the %s\n", commands[i].name);
                    ran = false;
                    break;
                }
                tookMs[i] = RunCommand(lab, commands[i], scale).nominalMs;
                if (tookMs[i] < 0) {
                    ran = false;
                    break;
                }
            }
            // The second and third: the same command over the sessions the first one's logins
            // left, without and with the read-back.
            if (ran) {
                vx::bench::ReportFigure("  time synchronisation with read-back / without", tookMs[2] / tookMs[1], "",
                                        vx::bench::Goal::AtMost, ReadBackRatioGoal);
                vx::bench::ReportFigure("  custom version text with read-back / without", tookMs[4] / tookMs[3], "",
                                        vx::bench::Goal::AtMost, ReadBackRatioGoal);
            }
        }
    }
    return ran;
}

// The time synchronisation (with read-back) and the reboot over ONVIF cameras: the rows come
// from the tool's own first search (WS-Discovery and the identity reads), the goal is the waits
// the same command prescribes over SDK cameras whose sessions are open.
bool RunOnOnvifLab(double scale)
{
    const std::string fleet = WriteFleet(true);
    vx::camsim::DaemonProcess daemon({"--fleet", fleet, "--duration", "600"});
    std::remove(fleet.c_str());
    if (daemon.address().empty() || daemon.announced("onvif").empty()) {
        std::printf("camsim did not start its ONVIF face\n");
        return false;
    }
    setenv("VEXMUND_LAB", daemon.address().c_str(), 1);
    setenv("VEXMUND_ONVIF_LAB", daemon.announced("onvif").c_str(), 1);
    bool ran = false;
    {
        vx::bench::BatchBenchCore lab("vexmund-onvif-maintenance-bench");
        // Scaled, a search ends before the identities of 250 devices are read (HTTP is not
        // scaled): the devices still being read appear at the next search.
        int searches = 0;
        QObject::connect(&lab.core->discovery().search(), &vx::discovery::DeviceSearch::searchFinished,
                         [&searches] { ++searches; });
        if (!lab.start() || !lab.core->startFirstSearch()) {
            std::printf("the tool did not start its search\n");
        } else {
            const auto limit = Clock::now() + std::chrono::seconds(120);
            for (int searched = 0; searched < 4 && lab.core->table().RowCount() < Cameras; ++searched) {
                if (searched > 0)
                    lab.core->discovery().StartDeviceSearch();
                while (searches <= searched && Clock::now() < limit)
                    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
                std::printf("search %d: %d rows\n", searched + 1, lab.core->table().RowCount());
            }
            vx::discovery::DeviceTable& table = lab.core->table();
            for (int row = 0; row < table.RowCount(); ++row)
                table.SetTicked(row, true);
            if (table.RowCount() != Cameras) {
                std::printf("the search found %d of %d ONVIF cameras\n", table.RowCount(), Cameras);
            } else {
                const Command commands[] = {
                    {"ONVIF time synchronisation", MsgTimeSyncFinished, [](BatchEngine& b) { b.SyncTime(); },
                     TimeSyncFirstPauseMs + TimeSyncLastPauseMs, "as over SDK sessions: 2000 + 2000"},
                    {"ONVIF reboot", MsgRebootFinished, [](BatchEngine& b) { b.RebootDevices(); }, RebootLastPauseMs,
                     "as over SDK sessions: 2000"},
                };
                ran = true;
                for (const Command& command : commands) {
                    const Ran one = RunCommand(lab, command, scale);
                    if (one.nominalMs < 0) {
                        ran = false;
                        break;
                    }
                    const std::string what = std::string("  ") + command.name + " cameras succeeded";
                    vx::bench::ReportFigure(what.c_str(), one.successes, "", vx::bench::Goal::AtLeast, Cameras);
                }
            }
        }
    }
    unsetenv("VEXMUND_ONVIF_LAB");
    unsetenv("VEXMUND_LAB");
    daemon.stop();
    return ran;
}

} // namespace

// With the argument --onvif-only, only the ONVIF cameras' part runs.
int main(int argc, char** argv)
{
    const bool onvifOnly = argc > 1 && std::string(argv[1]) == "--onvif-only";
    return vx::bench::ScaledBenchMain(argc, argv, 0.25, [onvifOnly](double scale) {
        const bool sdk =
            onvifOnly || vx::bench::WithLabDaemon(WriteFleet(), 900, [scale] { return RunOnLab(scale); });
        return RunOnOnvifLab(scale) && sdk;
    });
}

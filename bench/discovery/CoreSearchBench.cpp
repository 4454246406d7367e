// The whole sequence of the headless core against the camsim daemon (a separate process, so
// that the CPU time measured is the tool's own): search (5 s) -> rows -> logins -> versions,
// cloud IDs and OSD titles, with 250 and with 1000 cameras.
//
// The waits that the tool itself prescribes are the reference: the search ends at the first
// timer tick past the search time (6000 ms at 5 s with its 2000 ms ticks), the login step
// queues one login every 300 ms, and the last device's login callback pauses 20 ms (plus 100 ms
// when it asks for its cloud ID). The figure is the measured nominal time over that sum
// (target <= 1.10), and the tool's CPU time per camera.
//
// Time runs scaled (VEXMUND_BENCH_SCALE, default 0.1) in the tool and in the daemon alike;
// nominal time = wall time / scale.

#include "access/HeadlessWindowPort.h"
#include "access/WindowState.h"
#include "bench/BenchReport.h"
#include "bench/ScaledLabBench.h"
#include "camsim/DaemonProcess.h"
#include "device/DeviceRecord.h"
#include "core/ToolCore.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int CloudIdEvery = 10; // every tenth camera announces no cloud ID and is asked for it

bool AsksCloudId(int i) { return i % CloudIdEvery == CloudIdEvery - 1; }

std::string WriteFleet(int cameras)
{
    const std::string path = "/tmp/vexmund-core-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.20.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.20.0.3 255.255.0.0\n";
    for (int i = 0; i < cameras; ++i) {
        out << "[camera]\nserial = BENCH" << i << "\nmac = 02:00:00:00:" << (i >> 8) << ":" << (i & 255)
            << "\nip = 10.20." << (1 + i / 200) << "." << (10 + i % 200) << "\ntitle = T" << i
            << "\nfirmware = V1.2.3." << i << "\n";
        if (AsksCloudId(i))
            out << "cloud-id-answer = ASK" << i << ".cloud\n";
        else
            out << "cloud-id = CID" << i << "\n";
    }
    return path;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool AllReadsDone(vx::discovery::DeviceTable& table, int cameras)
{
    if (table.RowCount() != cameras)
        return false;
    for (int row = 0; row < table.RowCount(); ++row)
        if (table.GetCellText(row, 1).isEmpty() || table.GetCellText(row, 4).isEmpty() ||
            table.GetCellText(row, 6).isEmpty())
            return false;
    return true;
}

void PrintMissing(vx::discovery::DeviceTable& table, int cameras, bool loginsFinished)
{
    int missing[3] = {};
    QString example;
    for (int row = 0; row < table.RowCount(); ++row) {
        const int columns[3] = {1, 4, 6};
        for (int k = 0; k < 3; ++k)
            if (table.GetCellText(row, columns[k]).isEmpty()) {
                ++missing[k];
                if (example.isEmpty())
                    example = table.GetCellText(row, 8) + QStringLiteral(": ") + table.GetCellText(row, 3);
            }
    }
    std::printf("  rows %d of %d, logins %s; missing cloud IDs %d, versions %d, titles %d (first: %s)\n",
                table.RowCount(), cameras, loginsFinished ? "finished" : "not finished", missing[0], missing[1],
                missing[2], example.toUtf8().constData());
}

// False when the run could not happen (the simulator or the SDK did not start); a run that
// did not complete or missed its ratio is reported, not failed.
bool RunOnce(int cameras, double scale)
{
    const std::string fleet = WriteFleet(cameras);
    vx::camsim::DaemonProcess daemon({"--fleet", fleet, "--duration", "900"});
    std::remove(fleet.c_str());
    const std::string address = daemon.address();
    if (address.empty()) {
        std::printf("  %4d cameras: camsim did not start\n", cameras);
        daemon.stop();
        return false;
    }
    setenv("VEXMUND_LAB", address.c_str(), 1);

    vx::access::HeadlessWindowPort port;
    vx::access::WindowState state;
    bool ran = false;
    {
        vx::core::ToolCore core(port, state, std::filesystem::temp_directory_path());
        port.rowUpdateHandler = [&core](const vx::access::RowUpdate& u) { core.discovery().ApplyRowUpdate(u); };
        core.discovery().setSearchTimeSeconds(5);
        if (core.start() == 0) {
            ran = true;
            bool ok = false;
            const double cpuStart = CpuSeconds();
            const auto start = Clock::now();
            core.startFirstSearch();
            const auto limit = start + std::chrono::duration<double>((6.0 + 0.3 * cameras) * scale * 3 + 30);
            bool finished = false;
            // The check walks every row: done every 10 ms of wall time only, so the bench's own
            // polling stays small beside the tool's work.
            auto nextCheck = start;
            while (Clock::now() < limit) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                finished = finished || port.commandsFinished > 0;
                if (finished && Clock::now() >= nextCheck) {
                    if (AllReadsDone(core.table(), cameras)) {
                        ok = true;
                        break;
                    }
                    nextCheck = Clock::now() + std::chrono::milliseconds(10);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (!ok)
                PrintMissing(core.table(), cameras, finished);
            const double cpu = CpuSeconds() - cpuStart;
            const double nominalMs = wallMs / scale;
            const double searchEndMs = 6000;
            const double loginsMs = 300.0 * cameras;
            const double lastCallbackMs = 20 + (AsksCloudId(cameras - 1) ? 100 : 0);
            const double prescribedMs = searchEndMs + loginsMs + lastCallbackMs;
            std::printf("  %4d cameras: %s, wall %.2f s at scale %.2f = %.0f ms nominal; prescribed %.0f ms "
                        "(search end %.0f + %d logins x 300 = %.0f + last login pause %.0f); ratio %.3f; "
                        "tool CPU %.3f s = %.2f ms per camera\n",
                        cameras, ok ? "complete" : "INCOMPLETE", wallMs / 1000, scale, nominalMs, prescribedMs,
                        searchEndMs, cameras, loginsMs, lastCallbackMs, nominalMs / prescribedMs, cpu,
                        cpu * 1000 / cameras);
            const std::string label = "  " + std::to_string(cameras) + " cameras";
            vx::bench::ReportCheck((label + ": every row with its cloud ID, version and title").c_str(), ok,
                                   "complete");
            vx::bench::ReportFigure((label + ": measured over prescribed nominal time").c_str(),
                                    nominalMs / prescribedMs, "", vx::bench::Goal::AtMost, 1.10);
        } else {
            std::printf("  %4d cameras: SDK did not start\n", cameras);
        }
    }
    unsetenv("VEXMUND_LAB");
    daemon.stop();
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::ScaledBenchMain(argc, argv, 0.1, [](double scale) {
        std::printf("core search -> logins -> versions, cloud IDs, titles (search time 5 s)\n");
        bool ran = true;
        for (int cameras : {250, 1000})
            ran = RunOnce(cameras, scale) && ran;
        return ran;
    });
}

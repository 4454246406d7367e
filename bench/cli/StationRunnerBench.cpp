// The station runner against the engine it drives, on the camsim daemon (a separate process):
//   - "reboot" over 250 logged-in cameras, from the button to the controls coming back, pressed
//     by the engine's caller directly and run as the runner's step (ticking, the command, its
//     end, every camera's outcome), each on a fresh daemon: the runner's time over the engine's;
//   - the station mode with the chain set-ip,apply (the title overlay): cameras brought onto
//     the network one at a time; the time from a camera's appearance to its record line, as a
//     ratio to the waits prescribed for it (one search, one address change, one section).
// Time runs scaled (VEXMUND_BENCH_SCALE, default 0.25) in the tool and the daemon alike;
// nominal time = wall time / scale. Exit status: 0 when the figures could be taken, 1 when not.

#include "bench/BenchReport.h"
#include "bench/ScaledLabBench.h"
#include "bench/cli/StationChainWaits.h"
#include "access/BatchLogin.h"
#include "core/IniSettings.h"
#include "batch/AddressAssignment.h"
#include "camsim/ControlClient.h"
#include "cli/ProductionRecord.h"
#include "cli/StationSession.h"
#include "platform/SettingsLocation.h"
#include "cli/StationWatch.h"
#include "cli/StopSignals.h"
#include "config/ConfigTransport.h"
#include "platform/NetGuard.h"
#include "settings/SettingsFile.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RebootCameras = 250;
constexpr int StationCameras = 3;
constexpr double RebootRatioGoal = 1.02;
constexpr double StationRatioGoal = 1.5;

double WallMsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string WriteFleet(int cameras, const char* prefix)
{
    const std::string path =
        "/tmp/vexmund-runner-bench-" + std::to_string(getpid()) + "-" + prefix + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.30.0.3\n[adapter eth0]\ndescription = Bench adapter\naddress = 10.30.0.3 255.255.0.0\n";
    for (int i = 0; i < cameras; ++i)
        out << "[camera]\nserial = " << prefix << i << "\nmac = 02:00:00:05:" << (i >> 8) << ":" << (i & 255)
            << "\nip = 10.30." << (1 + i / 200) << "." << (10 + i % 200) << "\ngateway = 10.30.0.1\nreboot-ms = 2000\n";
    return path;
}

// A settings folder of its own for each run (Config.ini, config.dat, the lock file).
std::string FreshFolder(const char* name)
{
    const std::string folder = "/tmp/vexmund-runner-bench-" + std::to_string(getpid()) + "-" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The settings of a session in FOLDER, as the runner's --dir names them.
vx::platform::SettingsLocation SessionFolder(const std::string& folder)
{
    return vx::platform::ProgramSettingsLocation(folder);
}

std::string ControlCommand(const std::string& line)
{
    const std::string lab = std::getenv("VEXMUND_LAB") ? std::getenv("VEXMUND_LAB") : "";
    const size_t colon = lab.rfind(':');
    uint32_t ip = 0;
    vx::camsim::ControlClient client;
    if (colon == std::string::npos || !vx::platform::ParseIpv4(lab.substr(0, colon), ip) ||
        !client.connect(ip, static_cast<uint16_t>(std::atoi(lab.c_str() + colon + 1))))
        return "error: no control channel";
    return client.command(line);
}

// The reboot over every camera of the opening search: true with the wall ms from the start to
// the controls coming back; `asRunner` runs it as the runner's step.
bool TimeReboot(bool asRunner, double& wallMs)
{
    vx::cli::CliOptions options;
    options.all = true;
    options.chain = {vx::cli::Step{"reboot", {}, {}, {}}};
    std::FILE* quiet = std::fopen("/dev/null", "w");
    bool ran = false;
    {
        vx::cli::StationSession session(options, SessionFolder(FreshFolder(asRunner ? "runner" : "engine")), quiet, stderr);
        if (session.open() != vx::cli::ExitSuccess || session.table().RowCount() != RebootCameras) {
            std::printf("the search found %d of %d cameras\n", session.table().RowCount(), RebootCameras);
        } else if (asRunner) {
            std::vector<vx::cli::Unit> units;
            for (int row = 0; row < session.table().RowCount(); ++row)
                units.push_back(vx::cli::StationSession::StartUnit(session.table().RowDevice(row)));
            const auto start = Clock::now();
            ran = session.runStep(options.chain.front(), units);
            wallMs = WallMsSince(start);
        } else {
            for (int row = 0; row < session.table().RowCount(); ++row)
                session.table().SetTicked(row, true);
            bool ended = false;
            QObject::connect(&session.port(), &vx::cli::ConsolePort::controlsEnabled, [&ended] { ended = true; });
            const auto start = Clock::now();
            session.core().batch().RebootDevices();
            ran = session.runUntil([&] { return ended; });
            wallMs = WallMsSince(start);
        }
    }
    std::fclose(quiet);
    return ran;
}

bool RebootFigures(double scale)
{
    double engineMs = 0, runnerMs = 0;
    const bool engine = vx::bench::WithLabDaemon(WriteFleet(RebootCameras, "RBE"), 900,
                                                 [&] { return TimeReboot(false, engineMs); });
    const bool runner = vx::bench::WithLabDaemon(WriteFleet(RebootCameras, "RBR"), 900,
                                                 [&] { return TimeReboot(true, runnerMs); });
    if (!engine || !runner)
        return false;
    std::printf("reboot over %d cameras: engine %.0f ms, runner %.0f ms nominal\n", RebootCameras, engineMs / scale,
                runnerMs / scale);
    vx::bench::ReportFigure("  runner time / engine time", runnerMs / engineMs, "", vx::bench::Goal::AtMost,
                            RebootRatioGoal);
    return true;
}

size_t LineCount(const std::string& file)
{
    std::ifstream in(file);
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

bool StationFigures(double scale)
{
    return vx::bench::WithLabDaemon(WriteFleet(StationCameras, "STA"), 900, [scale] {
        for (int i = 0; i < StationCameras; ++i)
            if (ControlCommand("offline STA" + std::to_string(i)) != "ok")
                return false;
        const std::string folder = FreshFolder("station");
        vx::settings::SettingsFile settings(folder);
        settings.settings().overlay.apply = 1;
        if (settings.SaveSettings() != vx::settings::kSettingsSaved)
            return false;
        vx::cli::CliOptions options;
        options.watch = true;
        options.chain = {vx::cli::Step{"set-ip", {}, {}, {}}, vx::cli::Step{"apply", {}, {}, {"Overlay"}}};
        const std::string recordPath = folder + "/station.jsonl";
        vx::cli::ProductionRecord record;
        std::string error;
        std::FILE* quiet = std::fopen("/dev/null", "w");
        bool ran = record.open(recordPath, error);
        std::vector<double> perCamera;
        std::vector<double> toAddressChange; // the chain's first request reached the camera
        {
            vx::cli::StationSession session(options, SessionFolder(folder), quiet, quiet);
            ran = ran && session.open() == vx::cli::ExitSuccess;
            // Brings the cameras on one at a time, each once the previous one has its line.
            int next = 0;
            Clock::time_point appeared;
            const auto limit = Clock::now() + std::chrono::duration<double>(
                                                  vx::bench::StationPrescribedMs() / 1000 * scale * 3 * StationCameras + 60);
            QTimer driver;
            QObject::connect(&driver, &QTimer::timeout, [&] {
                const size_t shown = static_cast<size_t>(next);
                if (next > 0 && toAddressChange.size() < shown &&
                    ControlCommand("state STA" + std::to_string(next - 1)).find("address-changes=1\n") !=
                        std::string::npos)
                    toAddressChange.push_back(WallMsSince(appeared) / scale);
                if (next > 0 && LineCount(recordPath) == shown && perCamera.size() < shown)
                    perCamera.push_back(WallMsSince(appeared) / scale);
                if (perCamera.size() == shown && next < StationCameras) {
                    ControlCommand("online STA" + std::to_string(next++));
                    appeared = Clock::now();
                }
                if (perCamera.size() == StationCameras || Clock::now() > limit)
                    vx::cli::RequestStop();
            });
            driver.start(5);
            if (ran)
                vx::cli::RunWatch(options, session, record, quiet);
        }
        std::fclose(quiet);
        if (!ran || perCamera.size() != StationCameras) {
            std::printf("the station mode recorded %zu of %d cameras\n", perCamera.size(), StationCameras);
            return false;
        }
        const auto mean = [](const std::vector<double>& values) {
            double sum = 0;
            for (const double ms : values)
                sum += ms;
            return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
        };
        const double average = mean(perCamera);
        std::printf("station mode set-ip,apply: appearance to record line %.0f ms nominal on average over %d cameras\n"
                    "  (of which %.0f ms to its address change: the search that finds it and its login);\n"
                    "  prescribed %.0f ms (search %d s + 400 + 3000 + 4000 + 1500 + section 1000 + 1000 + 1000)\n",
                    average, StationCameras, mean(toAddressChange), vx::bench::StationPrescribedMs(), vx::core::DefaultSearchTime);
        vx::bench::ReportFigure("  appearance to record line / prescribed waits", average / vx::bench::StationPrescribedMs(), "",
                                vx::bench::Goal::AtMost, StationRatioGoal);
        return true;
    });
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::ScaledBenchMain(argc, argv, 0.25, [](double scale) {
        const bool reboot = RebootFigures(scale);
        const bool station = StationFigures(scale);
        return reboot && station;
    });
}

// A line of stations in simulation: 20 runner processes in the station mode (the address change,
// then the title overlay), each against its own simulator daemon whose 50 cameras come onto the
// network one per nominal second, all writing their record lines to one PostgreSQL. Figures:
// every camera has exactly one row (none lost, none doubled), and the mean time from a camera's
// appearance to its row, as a ratio to the chain's prescribed waits (the figure the station
// benchmark prints for one station).
//
// Time runs scaled (VEXMUND_BENCH_SCALE, default 0.05) in the runners and the daemons alike.
// A camera's appearance is its daemon's start plus the camera's appear-ms; its row is seen by a
// query every 10 ms. Exit status: 0 when the figures could be taken, 1 when not.

#include "bench/BenchReport.h"
#include "bench/ScaledLabBench.h"
#include "bench/cli/StationChainWaits.h"
#include "camsim/DaemonProcess.h"
#include "settings/SettingsFile.h"
#include "support/PrivatePostgres.h"

#include <libpq-fe.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// VEXMUND_LINE_STATIONS runs a shorter line (a look at one station alone, say).
const int Stations = std::getenv("VEXMUND_LINE_STATIONS") ? std::atoi(std::getenv("VEXMUND_LINE_STATIONS")) : 20;
constexpr int CamerasPerStation = 50;
// The first camera appears this long after its daemon's start: the runner started right after
// the daemon has made its opening search by then.
constexpr int LeadMs = 20000;
constexpr int AppearGapMs = 1000;
constexpr double LineRatioGoal = 1.5;

std::string Serial(int station, int camera)
{
    char text[16];
    std::snprintf(text, sizeof text, "L%02dC%02d", station, camera);
    return text;
}

std::string WriteFleet(const std::string& folder, int station)
{
    const std::string path = folder + "/station.fleet";
    std::ofstream out(path);
    out << "localhost = 10.60.0.3\n[adapter eth0]\ndescription = Line adapter\naddress = 10.60.0.3 255.255.255.0\n";
    for (int i = 0; i < CamerasPerStation; ++i)
        out << "[camera]\nserial = " << Serial(station, i) << "\nmac = 02:00:00:0a:" << station << ":" << i
            << "\nip = 10.60.0." << (150 + i) << "\ngateway = 10.60.0.1\nreboot-ms = 2000\nappear-ms = "
            << (LeadMs + i * AppearGapMs) << "\n";
    return path;
}

// The runner of one station in the background, its output in the station's folder.
pid_t StartRunner(const std::string& folder, const std::string& lab, const std::string& record, int station)
{
    const std::string command = "exec env VEXMUND_LAB=" + lab + " " VEXMUND_BINARY_DIR "/bin/vexmund-cli --watch" +
                                " --chain set-ip,apply --sections Overlay --quiet --record " +
                                vx::test::ShellWord(record) + " --station S" + std::to_string(station) + " --dir " +
                                folder + " > " + folder + "/runner.out 2>&1";
    const pid_t runner = ::fork();
    if (runner == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return runner;
}

struct Station {
    std::string folder;
    std::unique_ptr<vx::camsim::DaemonProcess> daemon;
    Clock::time_point started;
    pid_t runner = -1;
};

bool LineFigures(double scale)
{
    vx::test::PrivatePostgres server(1800);
    if (!server.found() || !server.running() || !server.createDatabase("line")) {
        std::printf("no PostgreSQL server for the line: %s\n", server.problem().c_str());
        return false;
    }
    const std::string record = server.uri("line");
    const std::string root = "/tmp/vexmund-line-bench-" + std::to_string(::getpid());
    std::vector<Station> stations(Stations);
    bool ready = true;
    for (int k = 0; k < Stations && ready; ++k) {
        Station& station = stations[static_cast<size_t>(k)];
        station.folder = root + "/S" + std::to_string(k);
        std::filesystem::create_directories(station.folder);
        vx::settings::SettingsFile settings(station.folder);
        settings.settings().overlay.apply = 1;
        ready = settings.SaveSettings() == vx::settings::kSettingsSaved;
        station.daemon = std::make_unique<vx::camsim::DaemonProcess>(
            std::vector<std::string>{"--fleet", WriteFleet(station.folder, k), "--duration", "900"});
        station.started = Clock::now();
        ready = ready && !station.daemon->address().empty();
        if (ready)
            station.runner = StartRunner(station.folder, station.daemon->address(), record, k);
    }

    // Each row's first sight, by serial number; a second row of a serial number is a double.
    std::map<std::string, Clock::time_point> seen;
    size_t rows = 0;
    PGconn* watcher = PQconnectdb(record.c_str());
    ready = ready && PQstatus(watcher) == CONNECTION_OK;
    const size_t cameras = static_cast<size_t>(Stations) * CamerasPerStation;
    const double lastAppearanceMs = LeadMs + (CamerasPerStation - 1) * AppearGapMs;
    const auto limit = Clock::now() + std::chrono::duration<double>(
                                          (lastAppearanceMs + 10 * vx::bench::StationPrescribedMs()) / 1000 * scale + 60);
    // The whole table each time, not the ids past the last one seen: ids are taken when a row is
    // inserted, rows become visible when they commit, and a row with a smaller id may commit later.
    while (ready && seen.size() < cameras && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PGresult* result = PQexec(watcher, "SELECT serial, count(*) FROM record GROUP BY serial");
        const auto now = Clock::now();
        if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            rows = 0;
            for (int row = 0; row < PQntuples(result); ++row) {
                seen.try_emplace(PQgetvalue(result, row, 0), now);
                rows += static_cast<size_t>(std::atoll(PQgetvalue(result, row, 1)));
            }
        }
        PQclear(result);
    }
    PQfinish(watcher);
    for (Station& station : stations)
        if (station.runner > 0) {
            ::kill(station.runner, SIGTERM);
            ::waitpid(station.runner, nullptr, 0);
        }
    if (!ready) {
        std::printf("the line could not be started\n");
        return false;
    }

    double sum = 0;
    size_t lost = 0;
    for (int k = 0; k < Stations; ++k)
        for (int i = 0; i < CamerasPerStation; ++i) {
            const auto row = seen.find(Serial(k, i));
            if (row == seen.end()) {
                if (++lost <= 5)
                    std::printf("no row for %s (its runner's output: %s/runner.out)\n", Serial(k, i).c_str(),
                                stations[static_cast<size_t>(k)].folder.c_str());
                continue;
            }
            const auto appeared = stations[static_cast<size_t>(k)].started +
                                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(
                                      (LeadMs + i * AppearGapMs) * scale));
            sum += std::chrono::duration<double, std::milli>(row->second - appeared).count() / scale;
        }
    const size_t recorded = cameras - lost;
    const double mean = recorded ? sum / static_cast<double>(recorded) : 0;
    std::printf("line of %d stations x %d cameras, one PostgreSQL: %zu rows, %zu cameras recorded, %zu lost, %zu "
                "doubled\n  appearance to row %.0f ms nominal on average; prescribed %.0f ms\n",
                Stations, CamerasPerStation, rows, recorded, lost, rows - recorded, mean,
                vx::bench::StationPrescribedMs());
    vx::bench::ReportFigure("  rows per camera (exactly one each)", rows == cameras && lost == 0 ? 1.0 : 0.0, "",
                            vx::bench::Goal::AtLeast, 1.0);
    vx::bench::ReportFigure("  appearance to row / prescribed waits", mean / vx::bench::StationPrescribedMs(), "",
                            vx::bench::Goal::AtMost, LineRatioGoal);
    if (lost == 0)
        std::filesystem::remove_all(root);
    return lost == 0;
}

} // namespace

int main(int argc, char** argv)
{
    return vx::bench::ScaledBenchMain(argc, argv, 0.05, LineFigures);
}

// Whole-program figures of file transfers and live streams, SDK and simulator in one process
// (so that the CPU time measured is theirs together), real time (time scale 1):
//   1. one 64 MiB firmware upload over loopback: MB/s from IP_NET_DVR_Upgrade to event 14
//      (goal: 300 MB/s);
//   2. 50 such uploads in parallel: their total MB/s as a share of the single upload's rate
//      (goal: at least 80 %);
//   3. 64 sub streams for 60 s: blocks delivered, blocks lost (gaps in the timestamps), CPU in
//      cores (goal: no loss, below 1 core);
//   4. 250 sub streams (the grid's most) for 20 s: blocks per second delivered and CPU.

#include "bench/BenchReport.h"
#include "camsim/Simulator.h"
#include "firmware/FmwPackageWriter.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/NetSdk.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// CPU time of the whole process, user plus system, in seconds; with the simulator in this process
// it is the SDK's and the simulator's together. Seconds and microseconds are summed separately: 1
// s 600000 us plus 2 s 700000 us gives 3 + 1.3 = 4.3 s.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Outcomes by session handle, 8192 slots each, guarded by `lock` and shared with the SDK's
// callback threads; `changed` wakes waitFor on every status event.
struct Events {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> loginOutcome = std::vector<int>(8192, 0);
    std::vector<int> fileOutcome = std::vector<int>(8192, 0);
} g_events;

int onStatus(int handle, int event, long, void*)
{
    std::lock_guard guard(g_events.lock);
    // Handles outside 1 to 8191 are ignored. A login outcome is event 4, 2, 5 or 31 and a file
    // outcome 14 or 15; uploadRate treats only 14 as success.
    if (handle > 0 && handle < 8192) {
        if (event == 4 || event == 2 || event == 5 || event == 31)
            g_events.loginOutcome[static_cast<size_t>(handle)] = event;
        if (event == 14 || event == 15)
            g_events.fileOutcome[static_cast<size_t>(handle)] = event;
    }
    g_events.changed.notify_all();
    return 0;
}

// The predicate runs under g_events.lock; the result is false if it is still false after `wallMs`.
template <typename F>
bool waitFor(F done, int wallMs)
{
    std::unique_lock lock(g_events.lock);
    return g_events.changed.wait_for(lock, std::chrono::milliseconds(wallMs), done);
}

// One viewer per stream: counts blocks and the gaps in their timestamps.
struct Viewer {
    // Set on the header block; the warm-up in runStreams waits for it on every viewer.
    std::atomic<bool> headerSeen{false};
    std::atomic<uint64_t> blocks{0};
    // Video blocks missing between counted blocks, estimated from timestamp gaps.
    std::atomic<uint64_t> lost{0};
    double lastVideo = -1;
    bool counting = false;
};

// True only during runStreams' measured window; blocks and gaps outside it are not counted.
std::atomic<bool> g_counting{false};

int onStream(long, int type, const unsigned char*, int, const IP_NET_DVR_FRAME_INFO* info)
{
    // The owner field is taken to be the Viewer passed with the play request in runStreams.
    auto* v = static_cast<Viewer*>(info->owner);
    if (type == IP_NET_DVR_DATA_HEADER) {
        v->headerSeen = true;
        return 0;
    }
    if (type != IP_NET_DVR_DATA_VIDEO)
        return 0;
    // Consecutive video timestamps are expected 40 apart. A step above 40.5 counts step/40
    // rounded, minus one, as lost: a step of 120 gives 2 and a step of 60 gives 1, while jitter up
    // to 40.5 counts none.
    if (v->lastVideo >= 0 && g_counting) {
        const double step = info->timestamp - v->lastVideo;
        if (step > 40.5)
            v->lost += static_cast<uint64_t>(step / 40.0 + 0.5) - 1;
    }
    // lastVideo updates outside the window too, so the first step inside it is measured from the
    // block just before.
    v->lastVideo = info->timestamp;
    if (g_counting)
        ++v->blocks;
    return 0;
}

vx::camsim::FleetSpec fleetOf(int cameras)
{
    vx::camsim::FleetSpec fleet;
    fleet.localHost = "10.30.0.3";
    fleet.adapters.push_back({"eth0", "bench", {{"10.30.0.3", "255.255.0.0"}}, {"10.30.0.1"}});
    for (int i = 0; i < cameras; ++i) {
        vx::camsim::CameraSpec c;
        c.serial = "M" + std::to_string(i);
        char text[64];
        std::snprintf(text, sizeof text, "02:00:00:01:%02x:%02x", (i >> 8) & 255, i & 255);
        c.mac = text;
        std::snprintf(text, sizeof text, "10.30.%d.%d", 1 + i / 250, 1 + i % 250);
        c.ip = text;
        c.gateway = "10.30.0.1";
        fleet.cameras.push_back(c);
    }
    return fleet;
}

// Logs in the first `count` cameras, then waits up to 60 s until every handle is positive and has
// a login outcome; one non-positive handle keeps the wait going for the full 60 s. The wait's
// result is not checked, and the handles are returned whatever their outcomes.
std::vector<int> loginAll(const vx::camsim::FleetSpec& fleet, int count)
{
    std::vector<int> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(IP_NET_DVR_Login(fleet.cameras[static_cast<size_t>(i)].ip.c_str(), 8000, "admin", "739105", nullptr));
    waitFor([&] {
        for (int h : handles)
            if (h <= 0 || g_events.loginOutcome[static_cast<size_t>(h)] == 0)
                return false;
        return true;
    }, 60000);
    return handles;
}

// MB/s of `count` parallel 64 MiB upgrade uploads, from the calls to the last event 14.
double uploadRate(const std::vector<int>& handles, const std::string& package, uint64_t packageBytes, int count, bool& ok)
{
    {
        // Clears these handles' file outcomes first, so an event 14 left by an earlier call cannot
        // end the wait early.
        std::lock_guard guard(g_events.lock);
        for (int i = 0; i < count; ++i)
            g_events.fileOutcome[static_cast<size_t>(handles[static_cast<size_t>(i)])] = 0;
    }
    const auto start = Clock::now();
    // The Upgrade call stands left of &&, so it runs for every handle even after `ok` has turned
    // false.
    for (int i = 0; i < count; ++i)
        ok = IP_NET_DVR_Upgrade(handles[static_cast<size_t>(i)], package.c_str()) == 0 && ok;
    // Same order here: the wait always runs.
    ok = waitFor([&] {
        for (int i = 0; i < count; ++i)
            if (g_events.fileOutcome[static_cast<size_t>(handles[static_cast<size_t>(i)])] == 0)
                return false;
        return true;
    }, 600000) && ok;
    const double seconds = secondsSince(start);
    for (int i = 0; i < count; ++i)
        ok = g_events.fileOutcome[static_cast<size_t>(handles[static_cast<size_t>(i)])] == 14 && ok;
    // Bytes times count, in MB of 10^6 bytes, over elapsed seconds: one package of 67108864 bytes
    // in 0.2 s gives about 335.5 MB/s.
    return static_cast<double>(packageBytes) * count / 1e6 / seconds;
}

struct StreamFigures {
    uint64_t blocks = 0;
    uint64_t lost = 0;
    double cores = 0;
    double seconds = 0;
    // Viewers that had seen both a header and a video block when the warm-up ended.
    int playing = 0;
};

// Starts `count` live streams on the first `count` sessions, waits until they play, counts blocks
// and CPU over `seconds` of wall time, then stops them. Viewers are held by unique_ptr so each
// pointer handed to the SDK stays put as the vector grows; StopRealPlay runs before the viewers
// are destroyed.
StreamFigures runStreams(const vx::camsim::FleetSpec& fleet, const std::vector<int>& handles, int count, int seconds)
{
    std::vector<std::unique_ptr<Viewer>> viewers;
    std::vector<long> streams;
    for (int i = 0; i < count; ++i) {
        viewers.push_back(std::make_unique<Viewer>());
        IP_NET_DVR_PLAY_REQUEST request{0, 1, 1, viewers.back().get()};
        streams.push_back(IP_NET_DVR_RealPlayEx(handles[static_cast<size_t>(i)],
                                                fleet.cameras[static_cast<size_t>(i)].ip.c_str(), "admin", "739105",
                                                onStream, &request, 0));
    }
    // Warm-up: every camera's loop is encoded once, on the first play.
    const auto warmStart = Clock::now();
    StreamFigures f;
    // Polls every 100 ms for up to 120 s; after that limit the measurement goes on with however
    // many are playing.
    while (secondsSince(warmStart) < 120) {
        f.playing = 0;
        for (const auto& v : viewers)
            f.playing += v->headerSeen && v->lastVideo >= 0;
        if (f.playing == count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // One more second passes before counting starts.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    g_counting = true;
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    g_counting = false;
    f.seconds = secondsSince(start);
    // Cores are CPU seconds over wall seconds: 30 s of CPU in a 60 s window is 0.5 cores.
    f.cores = (cpuSeconds() - cpuStart) / f.seconds;
    for (long s : streams)
        IP_NET_DVR_StopRealPlay(s);
    for (const auto& v : viewers) {
        f.blocks += v->blocks;
        f.lost += v->lost;
    }
    return f;
}

} // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures appear as they are measured
    vx::platform::SetNetGuardLoopbackOnly(true);
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    vx::platform::SetTimeScale(1.0);
    const int cameras = 250;
    const vx::camsim::FleetSpec fleet = fleetOf(cameras);
    vx::camsim::Simulator simulator(fleet);
    std::string error;
    if (!simulator.start(error)) {
        std::fprintf(stderr, "bench_netsdk_media: %s\n", error.c_str());
        return 1;
    }
    setenv("VEXMUND_LAB", simulator.labAddress().c_str(), 1);
    if (IP_NET_DVR_Init() != 0) {
        std::fprintf(stderr, "bench_netsdk_media: IP_NET_DVR_Init failed\n");
        return 1;
    }
    IP_NET_DVR_SetStatusEventCallBack(onStatus, nullptr);
    // All 250 cameras are logged in; the uploads use sessions 0 to 50.
    const std::vector<int> handles = loginAll(fleet, cameras);

    // 1 and 2: uploads. The package names the cameras' platform, so they also accept it.
    const std::string dir = std::filesystem::temp_directory_path() / ("vexmund-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string package = dir + "/upgrade.bin";
    {
        vx::firmware::FmwPackageWriter writer;
        writer.addText(1, "vexmund");
        writer.addText(4, "IPC_HI3516EV300_V9.9.9.9_X");
        // Each of the 64 MiB image bytes is bits 24 to 31 of its index times a constant, so the
        // image is not one repeated byte.
        std::vector<uint8_t> image(64u << 20);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        writer.addImage(0x10, std::move(image));
        std::string writeError;
        writer.writeFile(package, writeError);
    }
    // The size on disk, headers included, is what the rates are computed from.
    const uint64_t packageBytes = std::filesystem::file_size(package);
    bool ok = true;
    // The single upload goes to camera 0; `ok` gathers failures from both runs for the check
    // below.
    const double single = uploadRate(handles, package, packageBytes, 1, ok);
    std::printf("upgrade package: %.1f MiB\n", static_cast<double>(packageBytes) / (1 << 20));
    vx::bench::ReportFigure("one upgrade upload over loopback", single, " MB/s", vx::bench::Goal::AtLeast, 300);
    // Starting the list at handles[1] sends the 50 parallel uploads to cameras 1 to 50 rather than
    // camera 0, which has just taken one.
    const double parallel = uploadRate(std::vector<int>(handles.begin() + 1, handles.end()), package, packageBytes, 50, ok);
    std::printf("50 parallel uploads: %.0f MB/s in all\n", parallel);
    // 280 MB/s in all against 335 MB/s alone reads 83.6 %.
    vx::bench::ReportFigure("50 parallel uploads, share of the single upload's rate", 100.0 * parallel / single, " %",
                            vx::bench::Goal::AtLeast, 80);
    vx::bench::ReportCheck("every upload stored", ok, "all");
    std::filesystem::remove_all(dir);
    // The accepted packages restart 51 cameras; wait until they are back and log in again.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Rather than waiting on the restarts, the SDK is shut down and this simulator stopped; a
    // fresh Simulator built from the same fleet serves the stream parts.
    IP_NET_DVR_Cleanup();
    simulator.stop();

    vx::camsim::Simulator streaming(fleet);
    if (!streaming.start(error)) {
        std::fprintf(stderr, "bench_netsdk_media: %s\n", error.c_str());
        return 1;
    }
    setenv("VEXMUND_LAB", streaming.labAddress().c_str(), 1);
    IP_NET_DVR_Init();
    IP_NET_DVR_SetStatusEventCallBack(onStatus, nullptr);
    {
        // Cleared because the new sessions may reuse handle numbers, and a stale outcome would let
        // loginAll stop waiting before their logins finish.
        std::lock_guard guard(g_events.lock);
        std::fill(g_events.loginOutcome.begin(), g_events.loginOutcome.end(), 0);
    }
    const std::vector<int> sessions = loginAll(fleet, cameras);

    // 3: 64 sub streams for 60 s.
    const StreamFigures f64 = runStreams(fleet, sessions, 64, 60);
    std::printf("64 sub streams (%d playing) for %.0f s: %llu video blocks, %llu lost, %.0f blocks/s\n",
                f64.playing, f64.seconds, static_cast<unsigned long long>(f64.blocks),
                static_cast<unsigned long long>(f64.lost), static_cast<double>(f64.blocks) / f64.seconds);
    vx::bench::ReportCheck("64 sub streams, all playing and no block lost", f64.lost == 0 && f64.playing == 64,
                           "64 playing, 0 lost");
    vx::bench::ReportFigure("64 sub streams, SDK and simulator together", f64.cores, " cores", vx::bench::Goal::AtMost,
                            1.0);

    // 4: 250 sub streams.
    const StreamFigures f250 = runStreams(fleet, sessions, 250, 20);
    std::printf("250 sub streams (%d playing) for %.0f s: %.0f video blocks/s delivered, %llu lost, "
                "SDK and simulator together %.2f cores\n",
                f250.playing, f250.seconds, static_cast<double>(f250.blocks) / f250.seconds,
                static_cast<unsigned long long>(f250.lost), f250.cores);

    IP_NET_DVR_Cleanup();
    streaming.stop();
    return 0;
}

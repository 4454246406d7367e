// Whole-program timings of the network SDK against the camsim daemon (a separate process, so
// that the memory figures are the SDK's own):
//   1. a lab of 1000 cameras: wall time of one search period until all 1000 records are in;
//   2. idle after the search: the share of a core the SDK and the simulator use doing nothing;
//   3. 250 sessions each asking for the version: wall time until all 250 replies are in, and the
//      SDK's resident memory per session;
//   4. login round trip (Login to status event 4) with 250 sessions open: median and 99th
//      percentile, beside the reference of a bare TCP connect to the same port.

#include "bench/BenchReport.h"
#include "camsim/DaemonProcess.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/Transport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since `start` on the steady clock, with fractions kept.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident set size of this process in kB, from the VmRSS line of /proc/self/status. atol skips
// the blanks after the label and stops at the unit. The result is 0 when no such line is found.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// CPU seconds (user and system) a process has used so far, from /proc/<pid>/stat.
double cpuSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')'); // the command name may hold blanks
    if (close == std::string::npos)
        return 0;
    // Skipping the ") " after the command name makes the first token field 3 of the stat line,
    // hence the counter starting at 3. Reading stops after field 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) // utime, stime
            ticks += std::atof(field.c_str());
    // utime and stime are counted in clock ticks; dividing by ticks per second gives seconds, e.g.
    // 250 ticks at 100 per second is 2.5 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// State shared between the SDK's callback threads and main, guarded by `lock`; each callback
// notifies `changed` so waitUntil rechecks its condition. Both vectors are indexed by session
// handle and stay empty until main sizes them to 4096, so events arriving before that are dropped
// by the bounds checks.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> loginOk;  // by handle
    std::vector<int> replies;  // by handle
    // Counts login outcomes of any kind, failures included; loginOk tells which were event 4.
    int loginsDone = 0;
    int repliesDone = 0;
};

Recorder g_recorder;

int onStatus(int handle, int event, long, void*)
{
    std::lock_guard guard(g_recorder.lock);
    // Events 4, 2, 5 and 31 each count as a login outcome, and the last one for a handle wins.
    // Handles of 0 or below, or 4096 and above, are ignored.
    if (handle > 0 && static_cast<size_t>(handle) < g_recorder.loginOk.size() && (event == 4 || event == 2 || event == 5 || event == 31)) {
        g_recorder.loginOk[static_cast<size_t>(handle)] = event;
        ++g_recorder.loginsDone;
    }
    // Notifies even for ignored events; waiters only re-evaluate their condition.
    g_recorder.changed.notify_all();
    return 0;
}

int onReply(int handle, int code, const char*, void*)
{
    std::lock_guard guard(g_recorder.lock);
    // Only the low 24 bits of the code are compared with 1012, the command sent in part 3, so
    // higher bits do not stop a reply from being counted.
    if ((code & 0xFFFFFF) == 1012 && handle > 0 && static_cast<size_t>(handle) < g_recorder.replies.size()) {
        ++g_recorder.replies[static_cast<size_t>(handle)];
        ++g_recorder.repliesDone;
    }
    g_recorder.changed.notify_all();
    return 0;
}

// The predicate runs with g_recorder.lock held, so it reads the counters directly. The result is
// false when `wallMs` of wall time pass with the predicate still false.
bool waitUntil(const std::function<bool()>& done, int wallMs)
{
    std::unique_lock lock(g_recorder.lock);
    return g_recorder.changed.wait_for(lock, std::chrono::milliseconds(wallMs), done);
}

std::string writeFleet(int cameras)
{
    // The process id in the name keeps concurrent runs from sharing a file.
    const std::string path = "/tmp/vexmund-bench-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 10.20.0.3\n[adapter eth0]\naddress = 10.20.0.3 255.255.0.0\n";
    for (int i = 0; i < cameras; ++i)
        out << "[camera]\nserial = B" << i << "\nmac = 02:00:00:00:" << (i >> 8) << ":" << (i & 255)
            << "\nip = 10.20." << (1 + i / 250) << "." << (1 + i % 250) << "\n";
    return path;
}

// Takes the values by copy, so sorting leaves the caller's vector alone. The index is p times (n -
// 1), rounded to nearest: of 5 values, p 0.5 picks the third and p 1.0 the last; of 300 values, p
// 0.99 picks index 296.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5))];
}

} // namespace

int main()
{
    // The loopback-only guard is set for this process and put in the environment before the
    // simulator process and the SDK start.
    vx::platform::SetNetGuardLoopbackOnly(true);
    setenv("VEXMUND_NET_GUARD", "loopback", 1);
    const int cameras = 1000, sessions = 250;
    const std::string fleet = writeFleet(cameras);
    vx::camsim::DaemonProcess daemon({"--fleet", fleet, "--duration", "600"});
    const std::string address = daemon.address();
    // An empty address means the daemon did not come up.
    if (address.empty()) {
        std::fprintf(stderr, "bench_netsdk: the simulator did not start\n");
        return 1;
    }
    setenv("VEXMUND_LAB", address.c_str(), 1);
    // Taken before Init. The printed "after init" figure is the reading before the sessions minus
    // this one, so it also holds whatever the search and idle parts left resident.
    const long rssBeforeInit = residentKb();
    if (IP_NET_DVR_Init() != 0) {
        std::fprintf(stderr, "bench_netsdk: IP_NET_DVR_Init failed\n");
        return 1;
    }
    IP_NET_DVR_SetStatusEventCallBack(onStatus, nullptr);
    IP_NET_DVR_SetAUXResponseCallBack(onReply, nullptr);
    g_recorder.loginOk.assign(4096, 0);
    g_recorder.replies.assign(4096, 0);
    // 1. Search of 1000 cameras.
    std::vector<double> searchMs;
    bool allFound = true;
    // Five search periods. Each polls the found count every 200 us and gives up after 10 s, so a
    // short round records about 10000 ms and clears allFound.
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        IP_NET_DVR_StartSearchIPCEx("10.20.0.3");
        while (IP_NET_DVR_GetSearchIPCCount() < cameras && msSince(start) < 10000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        searchMs.push_back(msSince(start));
        allFound = allFound && IP_NET_DVR_GetSearchIPCCount() >= cameras;
        IP_NET_DVR_StopSearchIPC();
    }
    // Percentiles 0.5 and 1.0 of the five rounds are the median and the worst.
    vx::bench::ReportFigure("search, 1000 cameras, one period, median", percentile(searchMs, 0.5), " ms",
                            vx::bench::Goal::AtMost, 1000);
    vx::bench::ReportFigure("search, 1000 cameras, one period, worst of 5", percentile(searchMs, 1.0), " ms",
                            vx::bench::Goal::AtMost, 1000);
    vx::bench::ReportCheck("search, every camera found in every period", allFound, "1000 of 1000");

    // 2. Idle: nothing to do after the search, for the SDK and for the simulator.
    {
        constexpr double IdleSeconds = 5;
        // CPU seconds used over 5 s of sleep, times 100 and divided by 5, is the share of one core
        // in percent: 0.02 s used reads 0.4 %.
        const double sdkStart = cpuSecondsOf(getpid());
        const double simulatorStart = cpuSecondsOf(daemon.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(IdleSeconds));
        vx::bench::ReportFigure("idle SDK after a search, share of a core",
                                100 * (cpuSecondsOf(getpid()) - sdkStart) / IdleSeconds, " %", vx::bench::Goal::AtMost, 1);
        vx::bench::ReportFigure("idle simulator with 1000 cameras, share of a core",
                                100 * (cpuSecondsOf(daemon.pid()) - simulatorStart) / IdleSeconds, " %",
                                vx::bench::Goal::AtMost, 1);
    }

    // 3. 250 sessions, one version request each.
    const long rssBeforeSessions = residentKb();
    std::vector<int> handles;
    // For i below 250 the address is 10.20.1.(1 + i), cameras 0 to 249.
    for (int i = 0; i < sessions; ++i) {
        char ip[32];
        std::snprintf(ip, sizeof ip, "10.20.%d.%d", 1 + i / 250, 1 + i % 250);
        handles.push_back(IP_NET_DVR_Login(ip, 8000, "admin", "739105", nullptr));
    }
    // Waits for 250 outcomes of any kind. loggedIn below counts only the handles whose outcome was
    // event 4, after checking that the handle is positive.
    const bool allIn = waitUntil([&] { return g_recorder.loginsDone >= sessions; }, 30000);
    int loggedIn = 0;
    for (int h : handles)
        loggedIn += h > 0 && g_recorder.loginOk[static_cast<size_t>(h)] == 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long rssWithSessions = residentKb();
    const auto start = Clock::now();
    // All 250 requests go out back to back before the wait, so repliesMs runs until the last reply
    // arrives, or until the 30 s limit when some never come.
    for (int h : handles)
        IP_NET_DVR_SystemControl(h, 1012, 0, "RESPONSE_PARAM");
    const bool allReplies = waitUntil([&] { return g_recorder.repliesDone >= sessions; }, 30000);
    const double repliesMs = msSince(start);
    std::printf("250 sessions: %d logged in%s\n", loggedIn, allIn ? "" : ", logins timed out");
    vx::bench::ReportFigure("250 sessions, version request each: all replies in", repliesMs, " ms",
                            vx::bench::Goal::AtMost, 1000);
    vx::bench::ReportCheck("250 sessions, every one logged in and answered", allReplies && loggedIn == sessions,
                           "250 of 250");
    // Per-session memory is the growth across the logins divided by 250: 5000 KiB more reads 20.0
    // KiB.
    std::printf("SDK resident memory: %ld KiB after init, %.1f KiB per session\n", rssBeforeSessions - rssBeforeInit,
                static_cast<double>(rssWithSessions - rssBeforeSessions) / sessions);

    // 4. Login round trip with those 250 sessions open, against a bare TCP connect.
    uint32_t labIp = 0;
    uint16_t labPort = 0;
    // The daemon's own host and port, parsed into numbers, are the target of the reference
    // connects.
    vx::netsdk::ParseHostPort(address, labIp, labPort);
    std::vector<double> loginMs, connectMs;
    for (int i = 0; i < 300; ++i) {
        const auto t0 = Clock::now();
        // Only the connect is timed; the descriptor is closed at once, so no extra connection
        // stays open.
        vx::netsdk::UniqueFd fd(vx::netsdk::ConnectWithTimeout(labIp, labPort, 2000));
        connectMs.push_back(msSince(t0));
        fd.reset();
        char ip[32];
        std::snprintf(ip, sizeof ip, "10.20.%d.%d", 2 + i / 250, 1 + i % 250);
        // The counter is read before Login, so the wait ends on this login's next outcome of any
        // kind; a failure or the 10 s limit is still timed and recorded.
        const int before = g_recorder.loginsDone;
        const auto t1 = Clock::now();
        const int handle = IP_NET_DVR_Login(ip, 8000, "admin", "739105", nullptr);
        waitUntil([&] { return g_recorder.loginsDone > before; }, 10000);
        loginMs.push_back(msSince(t1));
        // Logging out each time keeps the open sessions at 250.
        IP_NET_DVR_Logout(handle);
    }
    // The max with 1e-6 keeps the ratio finite when the connect median is zero.
    std::printf("login round trip with 250 sessions open: median %.3f ms, p99 %.3f ms "
                "(reference, bare TCP connect: median %.3f ms, p99 %.3f ms; ratio of medians %.1f)\n",
                percentile(loginMs, 0.5), percentile(loginMs, 0.99), percentile(connectMs, 0.5),
                percentile(connectMs, 0.99), percentile(loginMs, 0.5) / std::max(1e-6, percentile(connectMs, 0.5)));

    // Sessions close before Cleanup, and the daemon stops before the fleet file is removed.
    for (int h : handles)
        IP_NET_DVR_Logout(h);
    IP_NET_DVR_Cleanup();
    daemon.stop();
    std::remove(fleet.c_str());
    return 0;
}

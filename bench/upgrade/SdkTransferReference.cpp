/*
 * Times how long the network SDK alone takes to push one package to several cameras at once, in a
 * child run of this same program. The parent builds the command line and reads one number from the
 * child's output. The child logs in, starts every upgrade and waits on maps that the status
 * callback fills under one mutex and condition variable.
 */
#include "bench/upgrade/SdkTransferReference.h"

#include "sdk/netsdk/NetSdk.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include <unistd.h>

namespace vx::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Outcomes {
    std::mutex lock;
    std::condition_variable changed;
    std::map<int, int> login;    // handle -> 4, 2, 5 or 31
    std::map<int, int> transfer; // handle -> 14 or 15
} g_outcomes;

int OnStatus(int handle, int event, long, void*)
{
    {
        std::lock_guard guard(g_outcomes.lock);
        if (event == 4 || event == 2 || event == 5 || event == 31)
            g_outcomes.login[handle] = event;
        if (event == 14 || event == 15)
            g_outcomes.transfer[handle] = event;
    }
    // Notified after the guard is released, so a woken waiter does not block on the held mutex.
    g_outcomes.changed.notify_all();
    return 0;
}

// Waits (at most `wallSeconds`) until `table` holds every handle; true when it does.
bool WaitForAll(const std::map<int, int>& table, const std::vector<int>& handles, int wallSeconds)
{
    std::unique_lock lock(g_outcomes.lock);
    // On timeout wait_for returns the predicate's last result, so a still missing handle gives
    // false; an empty handle list gives true at once.
    return g_outcomes.changed.wait_for(lock, std::chrono::seconds(wallSeconds), [&] {
        for (const int h : handles)
            if (!table.count(h))
                return false;
        return true;
    });
}

} // namespace

int RunSdkTransferChild(const std::vector<std::string>& addresses, const std::string& package)
{
    if (IP_NET_DVR_Init() != 0)
        return 1;
    IP_NET_DVR_SetStatusEventCallBack(&OnStatus, nullptr);
    std::vector<int> handles;
    for (const std::string& address : addresses)
        handles.push_back(IP_NET_DVR_Login(address.c_str(), 8000, "admin", "739105", nullptr));
    // Timing starts after the logins; if the login wait failed, the short-circuited && below
    // starts no upgrade at all.
    bool ok = WaitForAll(g_outcomes.login, handles, 120);
    const Clock::time_point start = Clock::now();
    for (const int handle : handles)
        ok = ok && IP_NET_DVR_Upgrade(handle, package.c_str()) == 0;
    ok = ok && WaitForAll(g_outcomes.transfer, handles, 3600);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    {
        std::lock_guard guard(g_outcomes.lock);
        // Only event 14 counts as success.
        for (const int handle : handles)
            ok = ok && g_outcomes.transfer[handle] == 14;
    }
    // Logout and cleanup run on every path after a successful init, also when ok is false.
    for (const int handle : handles)
        IP_NET_DVR_Logout(handle);
    IP_NET_DVR_SetStatusEventCallBack(nullptr, nullptr);
    IP_NET_DVR_Cleanup();
    if (!ok)
        return 1;
    std::printf("%.6f\n", seconds);
    return 0;
}

double MeasureSdkTransfer(const std::vector<std::string>& addresses, const std::string& package)
{
    std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --sdk-transfer '" + package + "'";
    for (const std::string& address : addresses)
        command += " " + address;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    // Negative when the pipe fails, no number is read or the child exits nonzero.
    return ::pclose(pipe) == 0 ? seconds : -1;
}

} // namespace vx::bench

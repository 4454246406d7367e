#include "cli/StopSignals.h"

#include "platform/Clock.h"

#include <atomic>
#include <csignal>

namespace vx::cli {
namespace {

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The handler only sets the flag; the tick is taken by the first reader that sees it.
std::atomic<unsigned> g_stopTick{0};

extern "C" void OnStopSignal(int) { g_stop.store(true); }

} // namespace

void InstallStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested()
{
    if (!g_stop.load())
        return false;
    unsigned expected = 0;
    const unsigned now = vx::platform::GetTickCount();
    g_stopTick.compare_exchange_strong(expected, now == 0 ? 1 : now);
    return true;
}

unsigned StopRequestedTick() { return StopRequested() ? g_stopTick.load() : 0; }

void RequestStop() { g_stop.store(true); }

} // namespace vx::cli

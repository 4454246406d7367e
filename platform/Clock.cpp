/*
 * Keeps a process-wide time scale and a nominal clock built on the steady clock. Nominal time is
 * the nominal total at an anchor plus the wall time since then divided by the scale. SetTimeScale
 * moves the anchor before it stores a new scale. Waits turn nominal milliseconds into wall time by
 * multiplying by the scale, and report their nominal length to the wait probe first.
 */
#include "platform/Clock.h"
#include "platform/WaitProbe.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vx::platform {
namespace {

double scaleFromEnvironment()
{
    const char* text = std::getenv("VEXMUND_TIME_SCALE");
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // A value that cannot be parsed, is not positive or exceeds 1000 falls back to 1.0; strtod
    // reads a leading number, so "0.5x" gives 0.5.
    return (end != text && value > 0.0 && value <= 1000.0) ? value : 1.0;
}

std::atomic<double>& scaleCell()
{
    static std::atomic<double> scale{scaleFromEnvironment()};
    return scale;
}

// Nominal time is accumulated piecewise so that changing the scale never makes the tick
// count jump backwards.
struct TickBase {
    std::mutex lock;
    std::chrono::steady_clock::time_point wallAnchor = std::chrono::steady_clock::now();
    double nominalMsAtAnchor = 0.0;
};

TickBase& tickBase()
{
    static TickBase base;
    return base;
}

double nominalNowLocked(TickBase& base, double scale)
{
    const auto wall = std::chrono::steady_clock::now() - base.wallAnchor;
    return base.nominalMsAtAnchor + std::chrono::duration<double, std::milli>(wall).count() / scale;
}

} // namespace

double TimeScale() { return scaleCell().load(std::memory_order_relaxed); }

void SetTimeScale(double scale)
{
    if (!(scale > 0.0 && scale <= 1000.0))
        return;
    TickBase& base = tickBase();
    std::lock_guard guard(base.lock);
    // Folds the time elapsed under the old scale into the anchor before the new scale applies; for
    // example, 100 ms of wall time at scale 0.01 adds 10000 nominal ms, and later readings
    // continue from there.
    base.nominalMsAtAnchor = nominalNowLocked(base, TimeScale());
    base.wallAnchor = std::chrono::steady_clock::now();
    scaleCell().store(scale, std::memory_order_relaxed);
}

uint32_t GetTickCount()
{
    TickBase& base = tickBase();
    std::lock_guard guard(base.lock);
    // Going through uint64_t keeps the low 32 bits, so the count wraps after 2^32 nominal
    // milliseconds.
    return static_cast<uint32_t>(static_cast<uint64_t>(nominalNowLocked(base, TimeScale())));
}

std::chrono::nanoseconds ToWallDuration(int64_t nominalMs)
{
    if (nominalMs <= 0)
        return std::chrono::nanoseconds::zero();
    return std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(nominalMs) * 1e6 * TimeScale()));
}

int ScaledIntervalMs(int64_t nominalMs)
{
    const double wall = static_cast<double>(nominalMs) * TimeScale();
    // Clamped so that a timer never gets 0 or a value beyond int range; for example, 5 nominal ms
    // at scale 0.01 gives 0.05, which is raised to 1.
    return static_cast<int>(std::clamp(wall, 1.0, 2.0e9));
}

bool Sleep(uint32_t nominalMs, std::stop_token stop)
{
    return SleepUntil(std::chrono::steady_clock::now() + ToWallDuration(nominalMs), nominalMs, stop);
}

bool SleepUntil(std::chrono::steady_clock::time_point deadline, uint32_t nominalMs, std::stop_token stop)
{
    NoteWait(nominalMs);
    if (stop.stop_requested())
        return false;
    // With no stop possible, a plain sleep to the deadline is enough.
    if (!stop.stop_possible()) {
        std::this_thread::sleep_until(deadline);
        return true;
    }
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate is never true, so the wait ends only at the deadline or on a stop, and it
    // returns false either way; the stop check tells the two apart.
    return !cv.wait_until(lock, stop, deadline, [] { return false; }) && !stop.stop_requested();
}

} // namespace vx::platform

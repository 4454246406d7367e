/*
 * Hands out player ports from two separate atomic counters, each cycling through 1000–9999, and
 * works out the single view's random port.
 */
#include "video/PortNumbers.h"

#include <atomic>
#include <chrono>
#include <random>

namespace vx::video {
namespace {

constexpr int32_t FirstPort = 1000;
constexpr int32_t LastPort = 9999;

int32_t Draw(std::atomic<int32_t>& counter)
{
    int32_t current = counter.load();
    // On failure compare_exchange_weak reloads current and the loop retries with the fresh value.
    // A draw returns the value it replaced: when the counter holds 9999, the draw returns 9999 and
    // leaves 1000.
    while (!counter.compare_exchange_weak(current, NextWrappedPort(current))) {
    }
    return current;
}

} // namespace

int32_t NextWrappedPort(int32_t current)
{
    return current >= LastPort || current < FirstPort ? FirstPort : current + 1;
}

int32_t NextGridPort()
{
    static std::atomic<int32_t> counter{FirstPort};
    return Draw(counter);
}

int32_t NextImageTestPort()
{
    static std::atomic<int32_t> counter{FirstPort};
    return Draw(counter);
}

int32_t SingleViewPort(int random)
{
    // Scales 0–32767 onto 1–10000: 0 gives 1 and 32767 gives 10000.
    return static_cast<int32_t>(random / 32767.0 * 9999 + 1);
}

int32_t RandomSingleViewPort()
{
    // Seeded with the current time, as each view opens.
    std::minstd_rand generator(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return SingleViewPort(static_cast<int>(generator() % 32768));
}

} // namespace vx::video

#include "discovery/SharedOnvifProbe.h"

#include "discovery/OnvifSearch.h"
#include "platform/Clock.h"

#include <chrono>

namespace vx::discovery {
namespace {

// Beyond its listening time a probe under way is given this long before a waiter gives up on
// it and probes itself (its thread may be slow to be scheduled; it never hangs).
constexpr uint32_t ProbeOverrunMs = 2000;

} // namespace

SharedOnvifProbe::SharedOnvifProbe(uint32_t listenMs, uint32_t maxAgeMs, ProbeFunction probe)
    : m_listenMs(listenMs), m_maxAgeMs(maxAgeMs),
      m_probe(probe ? std::move(probe) : ProbeFunction([](uint32_t listen, std::stop_token stop) {
          return ProbeOnvifDevices(0, listen, stop);
      }))
{
}

SharedOnvifProbe::Matches SharedOnvifProbe::matches(std::stop_token stop)
{
    std::unique_lock lock(m_lock);
    const uint32_t asked = vx::platform::GetTickCount();
    // A probe under way started at most its listening time ago: its answers, collected until
    // after the asking, are taken when that is within maxAgeMs.
    const auto waitLimit =
        std::chrono::milliseconds(vx::platform::ScaledIntervalMs(m_listenMs + ProbeOverrunMs));
    if (m_running)
        m_finished.wait_for(lock, stop, waitLimit, [&] { return !m_running; });
    if (stop.stop_requested())
        return {};
    // Signed: a probe that started after the asking is fresh too.
    if (m_latest && static_cast<int32_t>(asked - m_latestStart) <= static_cast<int32_t>(m_maxAgeMs))
        return *m_latest;
    m_running = true;
    const uint32_t start = vx::platform::GetTickCount();
    lock.unlock();
    auto found = std::make_shared<const Matches>(m_probe(m_listenMs, stop));
    lock.lock();
    m_running = false;
    ++m_probesRun;
    if (!stop.stop_requested() && (!m_latest || static_cast<int32_t>(start - m_latestStart) >= 0)) {
        m_latest = found;
        m_latestStart = start;
    }
    m_finished.notify_all();
    return *found;
}

uint64_t SharedOnvifProbe::probesRun() const
{
    std::lock_guard guard(m_lock);
    return m_probesRun;
}

} // namespace vx::discovery

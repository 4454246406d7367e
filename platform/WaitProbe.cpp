/*
 * Holds the installed probe in one atomic pointer; NoteWait calls it only when one is set.
 */
#include "platform/WaitProbe.h"

#include <atomic>

namespace vx::platform {
namespace {

std::atomic<WaitProbe> g_probe{nullptr};

} // namespace

void SetWaitProbe(WaitProbe probe) { g_probe.store(probe); }

void NoteWait(uint32_t nominalMs)
{
    if (const WaitProbe probe = g_probe.load(std::memory_order_relaxed))
        probe(nominalMs);
}

} // namespace vx::platform

/*
 * Keeps the probe in an atomic pointer that NoteCall reads from any thread; while it is null,
 * calls go unreported.
 */
#include "sdk/netsdk/CallProbe.h"

#include <atomic>

namespace vx::netsdk {
namespace {

std::atomic<CallProbe> g_probe{nullptr};

} // namespace

void SetCallProbe(CallProbe probe) { g_probe.store(probe); }

void NoteCall(const char* function)
{
    if (const CallProbe probe = g_probe.load(std::memory_order_relaxed))
        probe(function);
}

} // namespace vx::netsdk

#pragma once
// Where the tool waits, for tests that must prove a thread never waits: every platform::Sleep
// and every AutoResetEvent wait reports itself to the probe, on the waiting thread, before it
// waits. The tool installs no probe; a test's recording layer does (tests/support).

#include <cstdint>

namespace vx::platform {

using WaitProbe = void (*)(uint32_t nominalMs);

// Installs the probe (nullptr: none). The probe runs on every waiting thread at once, so it
// must be thread-safe and must not wait itself.
void SetWaitProbe(WaitProbe probe);
// Called by the waits of this layer.
void NoteWait(uint32_t nominalMs);

} // namespace vx::platform

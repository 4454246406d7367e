#pragma once
// Which thread calls the SDK, for tests that must prove a thread never does: every
// IP_NET_DVR_* function reports its name to the probe, on the calling thread, before it does
// anything else. Applications install no probe; a test's recording layer does (tests/support).

namespace vx::netsdk {

using CallProbe = void (*)(const char* function);

// Installs the probe (nullptr: none). It runs on every calling thread at once, so it must be
// thread-safe and must not call the SDK.
void SetCallProbe(CallProbe probe);
void NoteCall(const char* function);

} // namespace vx::netsdk

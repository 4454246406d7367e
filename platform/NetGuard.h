#pragma once
// The loopback guard. With VEXMUND_NET_GUARD=loopback nothing may leave 127.0.0.0/8: every
// sender asks the guard before it sends, and the system network source lists only loopback
// adapters. A refused destination is an ordinary send failure for the caller.
//
// The variable is unset or empty (no guard) or "loopback". Any other value is a mistake that
// must never weaken the guard: every program refuses to start with it
// (NetGuardSettingAccepted), and a library read that gets past a program keeps the guard on.

#include <cstdint>
#include <string_view>

namespace vx::platform {

enum class NetGuardSetting {
    Off,          // unset or empty
    LoopbackOnly, // "loopback"
    Unknown,      // anything else
};
NetGuardSetting ParseNetGuardSetting(const char* value);
// Names the values VEXMUND_NET_GUARD accepts, for messages.
inline constexpr const char* NetGuardAcceptedValues = "\"loopback\", or unset or empty for no guard";
// For a program's main, before anything else: false, after a message on standard error
// naming the accepted values, when VEXMUND_NET_GUARD holds an unknown value. The program
// must then end (exit status 2).
bool NetGuardSettingAccepted(const char* program);

bool NetGuardLoopbackOnly();
// For tests: force the guard on or off for this process (the environment is read once).
void SetNetGuardLoopbackOnly(bool on);

// Address in host byte order.
bool IsLoopbackAddress(uint32_t ipv4HostOrder);
// True when sending to this destination is allowed under the current guard.
bool NetGuardAllows(uint32_t ipv4HostOrder);
// Dotted text form; unparsable text is refused while the guard is on.
bool NetGuardAllows(std::string_view dottedIpv4);

// Parses "a.b.c.d" strictly (four decimal parts 0-255). Returns false on bad text.
bool ParseIpv4(std::string_view text, uint32_t& hostOrder);
std::string_view FormatIpv4(uint32_t hostOrder, char (&buffer)[16]);

} // namespace vx::platform

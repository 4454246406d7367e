#pragma once
// The loopback guard. With VEXMUND_NET_GUARD=loopback nothing may leave 127.0.0.0/8: every
// sender asks the guard before it sends, and the system network source lists only loopback
// adapters. A refused destination is an ordinary send failure for the caller.

#include <cstdint>
#include <string_view>

namespace vx::platform {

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

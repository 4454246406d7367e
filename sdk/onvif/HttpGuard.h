#pragma once
// The loopback guard for HTTP. With VEXMUND_NET_GUARD=loopback a URL must name an IPv4 host
// in 127.0.0.0/8 literally (no name is resolved, so no DNS packet leaves either), and every
// socket libcurl is about to open is checked again against its resolved address, so a
// CONNECT_TO mapping or any other indirection cannot reach past the guard.

#include "sdk/onvif/OnvifError.h"

#include <sys/socket.h>

#include <string>

namespace vx::onvif {

// Ok, InvalidArgument (no http/https URL with a host) or GuardRefused.
OnvifError CheckUrlAllowed(const std::string& url);
// True when a connection to this resolved address is allowed under the current guard.
bool SocketAddressAllowed(const sockaddr* address, socklen_t length);

} // namespace vx::onvif

#pragma once
// What the RTSP input checks of a stream's address before (and while) FFmpeg uses it, and the
// pace of its reconnections.

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::player {

// The host of an rtsp:// URL (without user information, port or brackets); empty when the
// text is no rtsp:// URL with a host.
std::string RtspHost(std::string_view url);

// Under the loopback guard (VEXMUND_NET_GUARD=loopback) only an IPv4 address in 127.0.0.0/8,
// written as such, is allowed: a host name would need a resolver, and an IPv6 address is
// refused as the ONVIF client refuses it. Without the guard every rtsp:// URL with a host is.
bool RtspUrlAllowed(std::string_view url);

// The wait before reconnection attempt `failures` (1 for the first after a break): 500 ms,
// doubling, at most 4 s.
inline constexpr uint32_t FirstReconnectDelayMs = 500;
inline constexpr uint32_t MaxReconnectDelayMs = 4000;
uint32_t ReconnectDelayMs(int failures);

} // namespace vx::player

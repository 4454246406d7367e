#pragma once
// VEXMUND_ONVIF_LAB: the simulators' WS-Discovery ports ("127.0.0.1:3702,127.0.0.1:3703").
// With the loopback guard on, probes go only to these, unicast, never to the multicast group.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vx::onvif {

struct UdpEndpoint {
    uint32_t ip = 0; // host byte order
    uint16_t port = 0;
    bool operator==(const UdpEndpoint&) const = default;
};

// Comma-separated "a.b.c.d:port" entries (blanks around entries allowed); nullopt when any
// entry is malformed, so a typo never silently drops a simulator.
std::optional<std::vector<UdpEndpoint>> ParseLabEndpoints(std::string_view text);
// VEXMUND_ONVIF_LAB, parsed; an empty list when unset; nullopt when malformed.
std::optional<std::vector<UdpEndpoint>> LabEndpointsFromEnvironment();

} // namespace vx::onvif

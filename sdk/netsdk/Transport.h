#pragma once
// Where the SDK's packets go. Direct: the real network (broadcast discovery on the adapter's
// subnet, TCP to the camera's address). Lab (VEXMUND_LAB=host:port): everything goes to the one
// simulator on loopback, which routes by the logical addresses inside the messages.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::netsdk {

struct Transport {
    bool lab = false;
    uint32_t labIp = 0;
    uint16_t labPort = 0;
    uint16_t discoveryPort = 0;
};

// Reads VEXMUND_LAB and VEXMUND_DISCOVERY_PORT. False when VEXMUND_LAB is set but malformed.
bool ReadTransportFromEnvironment(Transport& out);

// Parses "host:port" with a dotted IPv4 host.
bool ParseHostPort(const std::string& text, uint32_t& ip, uint16_t& port);

// Real destination of a session to a logical camera address.
void SessionDestination(const Transport& transport, uint32_t logicalIp, uint16_t port, uint32_t& ip,
                        uint16_t& realPort);

struct DatagramDestination {
    uint32_t ip = 0;
    uint16_t port = 0;
};

// Where a discovery datagram goes: the simulator in lab mode; otherwise the directed
// broadcast address of the adapter holding localAddress (every adapter for 0).
std::vector<DatagramDestination> DiscoveryDestinations(const Transport& transport, uint32_t localAddress);

} // namespace vx::netsdk

/*
 * Maps SDK traffic to real destinations. ReadTransportFromEnvironment fills a Transport from the
 * environment. SessionDestination then maps each session's logical address, and
 * DiscoveryDestinations each discovery probe, to a real destination. In lab mode, both send
 * everything to the one lab address.
 */
#include "sdk/netsdk/Transport.h"

#include "platform/NetGuard.h"
#include "platform/NetworkEnvironment.h"
#include "sdk/netsdk/wire/Datagram.h"

#include <cstdlib>

namespace vx::netsdk {

bool ParseHostPort(const std::string& text, uint32_t& ip, uint16_t& port)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size() || text.size() - colon > 6)
        return false;
    if (!vx::platform::ParseIpv4(std::string_view(text).substr(0, colon), ip))
        return false;
    unsigned value = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool ReadTransportFromEnvironment(Transport& out)
{
    out = {};
    out.discoveryPort = wire::DefaultDiscoveryPort;
    if (const char* text = std::getenv("VEXMUND_DISCOVERY_PORT")) {
        uint32_t ignored = 0;
        uint16_t port = 0;
        // The port is checked by reusing ParseHostPort with a dummy host; a malformed value keeps
        // the default without error.
        if (ParseHostPort(std::string("0.0.0.0:") + text, ignored, port))
            out.discoveryPort = port;
    }
    const char* lab = std::getenv("VEXMUND_LAB");
    // Unset or empty means direct mode.
    if (!lab || !*lab)
        return true;
    if (!ParseHostPort(lab, out.labIp, out.labPort))
        return false;
    out.lab = true;
    return true;
}

void SessionDestination(const Transport& transport, uint32_t logicalIp, uint16_t port, uint32_t& ip,
                        uint16_t& realPort)
{
    if (transport.lab) {
        ip = transport.labIp;
        realPort = transport.labPort;
    } else {
        ip = logicalIp;
        realPort = port;
    }
}

std::vector<DatagramDestination> DiscoveryDestinations(const Transport& transport, uint32_t localAddress)
{
    if (transport.lab)
        return {{transport.labIp, transport.labPort}};
    std::vector<DatagramDestination> result;
    std::vector<vx::platform::AdapterInfo> adapters;
    // If the adapter list cannot be read, the result is empty even when localAddress is set.
    if (!vx::platform::CurrentNetworkSource()->adapters(adapters))
        return result;
    for (const auto& adapter : adapters) {
        for (const auto& address : adapter.addresses) {
            uint32_t ip = 0, mask = 0;
            if (!vx::platform::ParseIpv4(address.ip, ip) || !vx::platform::ParseIpv4(address.mask, mask) || ip == 0)
                continue;
            if (localAddress != 0 && ip != localAddress)
                continue;
            const uint32_t broadcast = ip | ~mask;
            bool known = false;
            for (const auto& d : result)
                known = known || d.ip == broadcast;
            if (!known)
                result.push_back({broadcast, transport.discoveryPort});
        }
    }
    if (localAddress != 0 && result.empty())
        result.push_back({0xFFFFFFFFu, transport.discoveryPort});
    return result;
}

} // namespace vx::netsdk

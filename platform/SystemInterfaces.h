#pragma once
// The machine's interface list as the kernel reports it (getifaddrs and the routing table),
// behind an interface so that the adapter rules of SystemNetworkSource can be tested with
// a made-up machine.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::platform {

// One entry of the list: an interface appears once per address it has (and once without).
struct InterfaceEntry {
    std::string name;
    bool up = false;       // administratively up (IFF_UP)
    bool running = false;  // the link is up, e.g. a cable is plugged in (IFF_RUNNING)
    bool loopback = false; // IFF_LOOPBACK
    bool hasIpv4 = false;
    uint32_t ip = 0;       // host order, when hasIpv4
    uint32_t mask = 0;
};

class SystemInterfaces {
public:
    virtual ~SystemInterfaces() = default;
    // False when the list cannot be read.
    virtual bool entries(std::vector<InterfaceEntry>& out) = 0;
    // Default gateways of the interface, dotted.
    virtual std::vector<std::string> gateways(const std::string& interfaceName) = 0;
};

// The kernel's list: getifaddrs and /proc/net/route.
class KernelInterfaces final : public SystemInterfaces {
public:
    bool entries(std::vector<InterfaceEntry>& out) override;
    std::vector<std::string> gateways(const std::string& interfaceName) override;
};

} // namespace vx::platform

/*
 * Reads the kernel's view of the network for KernelInterfaces. entries copies each getifaddrs
 * record into an InterfaceEntry, with the IPv4 address and mask turned to host order. gateways
 * scans /proc/net/route for the interface's default routes. The two methods share no state, and
 * each call reads the system afresh.
 */
#include "platform/SystemInterfaces.h"

#include "platform/NetGuard.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <sstream>

namespace vx::platform {
namespace {

uint32_t hostOrder(const sockaddr* address)
{
    // The kernel keeps addresses in network order; a missing address, such as an absent netmask,
    // gives 0.
    return address ? ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) : 0;
}

} // namespace

bool KernelInterfaces::entries(std::vector<InterfaceEntry>& out)
{
    // Cleared first, so a failed read leaves the list empty.
    out.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        InterfaceEntry item;
        item.name = entry->ifa_name;
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        item.hasIpv4 = entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET;
        if (item.hasIpv4) {
            item.ip = hostOrder(entry->ifa_addr);
            item.mask = hostOrder(entry->ifa_netmask);
        }
        out.push_back(std::move(item));
    }
    freeifaddrs(list);
    return true;
}

std::vector<std::string> KernelInterfaces::gateways(const std::string& interfaceName)
{
    std::vector<std::string> result;
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line); // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        if (!(fields >> name >> destination >> gateway) || name != interfaceName || destination != "00000000")
            continue;
        // The hex text is the address's bytes as the kernel holds them. On a little-endian machine
        // "0101A8C0" parses to 0x0101A8C0, and ntohl makes it 0xC0A80101, dotted 192.168.1.1.
        const uint32_t networkOrder = static_cast<uint32_t>(std::stoul(gateway, nullptr, 16));
        char buffer[16];
        result.emplace_back(FormatIpv4(ntohl(networkOrder), buffer));
    }
    return result;
}

} // namespace vx::platform

#include "platform/NetworkEnvironment.h"

#include "platform/NetGuard.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace vx::platform {
namespace {

std::string dotted(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET)
        return "0.0.0.0";
    char buffer[16];
    return std::string(FormatIpv4(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr), buffer));
}

// Default gateways per interface from the kernel's routing table.
std::vector<std::string> gatewaysOf(const std::string& interfaceName)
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
        const uint32_t networkOrder = static_cast<uint32_t>(std::stoul(gateway, nullptr, 16));
        char buffer[16];
        result.emplace_back(FormatIpv4(ntohl(networkOrder), buffer));
    }
    return result;
}

std::mutex g_sourceLock;
std::shared_ptr<NetworkSource> g_source;

} // namespace

bool SystemNetworkSource::adapters(std::vector<AdapterInfo>& out)
{
    out.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    const bool loopbackOnly = NetGuardLoopbackOnly();
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        const bool isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (loopbackOnly && !isLoopback)
            continue;
        AdapterInfo* adapter = nullptr;
        for (AdapterInfo& known : out)
            if (known.name == entry->ifa_name)
                adapter = &known;
        if (!adapter) {
            out.push_back({entry->ifa_name, entry->ifa_name, {}, gatewaysOf(entry->ifa_name)});
            adapter = &out.back();
        }
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            adapter->addresses.push_back({dotted(entry->ifa_addr), dotted(entry->ifa_netmask)});
    }
    freeifaddrs(list);
    for (AdapterInfo& adapter : out) {
        if (adapter.addresses.empty())
            adapter.addresses.push_back({"0.0.0.0", "0.0.0.0"});
        if (adapter.gateways.empty())
            adapter.gateways.emplace_back("0.0.0.0");
    }
    return true;
}

std::string SystemNetworkSource::localHostAddress()
{
    if (NetGuardLoopbackOnly())
        return "127.0.0.1";
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return {};
    std::string result = dotted(found->ai_addr);
    freeaddrinfo(found);
    return result;
}

std::shared_ptr<NetworkSource> CurrentNetworkSource()
{
    std::lock_guard guard(g_sourceLock);
    if (!g_source)
        g_source = std::make_shared<SystemNetworkSource>();
    return g_source;
}

void SetNetworkSource(std::shared_ptr<NetworkSource> source)
{
    std::lock_guard guard(g_sourceLock);
    g_source = std::move(source);
}

} // namespace vx::platform

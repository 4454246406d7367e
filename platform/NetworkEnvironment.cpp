#include "platform/NetworkEnvironment.h"

#include "platform/NetGuard.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <mutex>

namespace vx::platform {
namespace {

std::string dotted(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET)
        return "0.0.0.0";
    char buffer[16];
    return std::string(FormatIpv4(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr), buffer));
}

// Which interfaces are adapters. Under the guard only loopback ones (and those up), as the
// guard allows nothing else. Without it a real PC's adapters: loopback is no network card,
// and an interface that is down or has no link cannot reach a camera; either would take a
// slot of the search rotation from a card that can.
bool isAdapter(const InterfaceEntry& entry, bool loopbackOnly)
{
    if (loopbackOnly)
        return entry.up && entry.loopback;
    return entry.up && entry.running && !entry.loopback;
}

std::mutex g_sourceLock;
std::shared_ptr<NetworkSource> g_source;

} // namespace

SystemNetworkSource::SystemNetworkSource()
    : SystemNetworkSource(std::make_shared<KernelInterfaces>())
{
}

SystemNetworkSource::SystemNetworkSource(std::shared_ptr<SystemInterfaces> interfaces)
    : m_interfaces(std::move(interfaces))
{
}

bool SystemNetworkSource::adapters(std::vector<AdapterInfo>& out)
{
    out.clear();
    std::vector<InterfaceEntry> entries;
    if (!m_interfaces->entries(entries))
        return false;
    const bool loopbackOnly = NetGuardLoopbackOnly();
    for (const InterfaceEntry& entry : entries) {
        if (!isAdapter(entry, loopbackOnly))
            continue;
        AdapterInfo* adapter = nullptr;
        for (AdapterInfo& known : out)
            if (known.name == entry.name)
                adapter = &known;
        if (!adapter) {
            out.push_back({entry.name, entry.name, {}, m_interfaces->gateways(entry.name)});
            adapter = &out.back();
        }
        if (entry.hasIpv4) {
            char ip[16], mask[16];
            adapter->addresses.push_back({std::string(FormatIpv4(entry.ip, ip)), std::string(FormatIpv4(entry.mask, mask))});
        }
    }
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

#pragma once
// The PC's network environment as the adapter enumeration of Windows reports it: each
// adapter with its description, its IPv4 addresses (with masks) in order, and its gateways;
// an adapter without an address lists "0.0.0.0". Two sources stand behind it: the system
// (this machine's interfaces) and the lab (the camera simulator describes a virtual PC).
// The SDK installs the lab source when it starts in lab mode.

#include "platform/SystemInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace vx::platform {

struct AdapterAddress {
    std::string ip;   // dotted text
    std::string mask; // dotted text
};

struct AdapterInfo {
    std::string name;        // adapter identifier
    std::string description; // shown to the user, in the system code page
    std::vector<AdapterAddress> addresses;
    std::vector<std::string> gateways;
};

class NetworkSource {
public:
    virtual ~NetworkSource() = default;
    // False when the adapters cannot be read (the caller shows no adapter).
    virtual bool adapters(std::vector<AdapterInfo>& out) = 0;
    // The address the PC's own host name resolves to; empty when unknown.
    virtual std::string localHostAddress() = 0;
};

// This machine's interfaces that are up and have a link, loopback left out (it is no
// network card). Under the loopback guard only the loopback adapters are listed.
class SystemNetworkSource final : public NetworkSource {
public:
    SystemNetworkSource();
    // A made-up interface list (tests).
    explicit SystemNetworkSource(std::shared_ptr<SystemInterfaces> interfaces);
    bool adapters(std::vector<AdapterInfo>& out) override;
    std::string localHostAddress() override;

private:
    std::shared_ptr<SystemInterfaces> m_interfaces;
};

// The source the whole process uses: the system source until another is installed.
std::shared_ptr<NetworkSource> CurrentNetworkSource();
void SetNetworkSource(std::shared_ptr<NetworkSource> source);

} // namespace vx::platform

#pragma once
// A network environment given by the test: the adapters it lists and the PC's own address.

#include "platform/NetworkEnvironment.h"

#include <string>
#include <vector>

namespace vx::batch::test {

class FixedNetworkSource final : public vx::platform::NetworkSource {
public:
    bool adapters(std::vector<vx::platform::AdapterInfo>& out) override
    {
        out = list;
        return true;
    }
    std::string localHostAddress() override { return localHost; }

    std::vector<vx::platform::AdapterInfo> list;
    std::string localHost;
};

// Two adapters: "LAN" with 192.168.1.3 and 172.16.5.9, "Lab" with 10.0.0.3.
inline FixedNetworkSource TwoAdapters()
{
    FixedNetworkSource source;
    source.list = {
        {"eth0", "LAN", {{"192.168.1.3", "255.255.255.0"}, {"172.16.5.9", "255.255.0.0"}}, {"192.168.1.1"}},
        {"eth1", "Lab", {{"10.0.0.3", "255.0.0.0"}}, {"10.0.0.1"}},
    };
    source.localHost = "192.168.1.3";
    return source;
}

} // namespace vx::batch::test

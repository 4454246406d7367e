#pragma once
// The network environment of a lab: the simulator describes the virtual PC (adapters and the
// local host address). Each query asks the simulator again; when it cannot be reached, the
// last good answer stands.

#include "platform/NetworkEnvironment.h"
#include "sdk/netsdk/wire/LabInfo.h"

#include <cstdint>
#include <mutex>

namespace vx::netsdk {

// Asks the simulator at ip:port once; false when it does not answer within the wall timeout.
bool FetchLabNetwork(uint32_t ip, uint16_t port, int timeoutWallMs, wire::LabNetwork& out);

class LabNetworkSource final : public vx::platform::NetworkSource {
public:
    LabNetworkSource(uint32_t ip, uint16_t port, wire::LabNetwork initial, bool haveInitial);
    bool adapters(std::vector<vx::platform::AdapterInfo>& out) override;
    std::string localHostAddress() override;

private:
    bool refresh(wire::LabNetwork& out);

    const uint32_t m_ip;
    const uint16_t m_port;
    std::mutex m_lock;
    wire::LabNetwork m_last;
    bool m_haveLast = false;
};

} // namespace vx::netsdk

#pragma once
// One command line over the control channel of a simulator daemon at "HOST:PORT": its answer,
// or "error: no control channel".

#include "camsim/ControlClient.h"
#include "platform/NetGuard.h"

#include <cstdint>
#include <string>

namespace vx::test {

inline std::string DaemonControl(const std::string& address, const std::string& line)
{
    const size_t colon = address.rfind(':');
    uint32_t ip = 0;
    vx::platform::ParseIpv4(address.substr(0, colon), ip);
    vx::camsim::ControlClient client;
    if (!client.connect(ip, static_cast<uint16_t>(std::stoi(address.substr(colon + 1)))))
        return "error: no control channel";
    return client.command(line);
}

} // namespace vx::test

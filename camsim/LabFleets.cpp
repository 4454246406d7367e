/*
 * Builds the numbered lab from numbers alone: each camera's serial, MAC, address and texts follow
 * from n, and the fleet puts cameras 1..cameras behind one local host with two adapters.
 */
#include "camsim/LabFleets.h"

#include <cstdio>

namespace vx::camsim {

CameraSpec NumberedLabCamera(int n)
{
    CameraSpec c;
    char text[64];
    std::snprintf(text, sizeof text, "SN%04d", n);
    c.serial = text;
    std::snprintf(text, sizeof text, "00:1A:2B:00:%02X:%02X", (n >> 8) & 255, n & 255);
    c.mac = text;
    std::snprintf(text, sizeof text, "192.168.%d.%d", 1 + (10 + n) / 250, (10 + n) % 250);
    c.ip = text;
    c.gateway = "192.168.1.1";
    c.cloudId = "CID" + std::to_string(n);
    c.title = "Cam" + std::to_string(n);
    c.firmwareVersion = "V1.0." + std::to_string(n);
    c.rebootMs = 3000;
    c.adapters = {"eth0"};
    return c;
}

FleetSpec NumberedLabFleet(int cameras)
{
    FleetSpec fleet;
    fleet.localHost = "192.168.1.3";
    fleet.adapters.push_back({"eth0", "Lab adapter 0", {{"192.168.1.3", "255.255.0.0"}}, {"192.168.1.1"}});
    fleet.adapters.push_back({"eth1", "Lab adapter 1", {{"10.0.0.3", "255.0.0.0"}}, {"10.0.0.1"}});
    for (int i = 0; i < cameras; ++i)
        fleet.cameras.push_back(NumberedLabCamera(i + 1));
    return fleet;
}

} // namespace vx::camsim

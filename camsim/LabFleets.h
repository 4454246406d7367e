#pragma once
// The numbered lab that tests build their fleets from: a virtual PC with two adapters and
// cameras that differ only by their number, so that a test names a camera by n and knows its
// serial, addresses and texts without looking them up.

#include "camsim/Fleet.h"

namespace vx::camsim {

// Camera n (from 1) on adapter "eth0": serial "SN<nnnn>", MAC 00:1A:2B:00:<n as two bytes>,
// address 192.168.1.<10+n> (past n = 239 it carries on in 192.168.2.x and up, so large labs stay
// valid), gateway 192.168.1.1, cloud ID "CID<n>", title "Cam<n>", firmware "V1.0.<n>". It
// restarts in 3 s (nominal), so tests that reboot a camera need not wait long.
CameraSpec NumberedLabCamera(int n);
// Local host 192.168.1.3; adapters eth0 192.168.1.3/16 (every address above is on it) and eth1
// 10.0.0.3/8; cameras 1..cameras.
FleetSpec NumberedLabFleet(int cameras);

} // namespace vx::camsim

#pragma once
// What the main window's "图像测试" does before the test window opens: with no rows, or no
// usable adapter choice, it tells why and the test does not start. Otherwise it chooses the
// search address (the only adapter's, or the one chosen in the adapter box; "所有网卡" is not
// a choice here) and takes the table's logged-in devices as the first play list. When there
// are such devices the command counters go to 0 and the table is cleared, keeping their
// sessions open for the test; with none the table stays as it is.
//
// Thread: the UI thread.

#include "video/ImageTestRunner.h"

namespace vx::access {
class DeviceAccess;
}
namespace vx::discovery {
class DiscoveryCore;
}

namespace vx::video {

// False (after its message) when the test cannot start.
bool PrepareImageTest(vx::access::DeviceAccess& access, vx::discovery::DiscoveryCore& discovery,
                      const vx::settings::AddressAssignSettings& assign, ImageTestSetup& setup);

} // namespace vx::video

#pragma once
// The transfer half of the upgrade benchmark's reference: how long the SDK alone needs to move
// N packages in parallel to N cameras of the simulator daemon, with nothing of the tool around
// it. Measured in a child process (the SDK is one per process, and the tool's core owns it in
// the parent): the child logs in to the cameras, starts every IP_NET_DVR_Upgrade at once and
// waits for every transfer's end (event 14), then prints the wall seconds.

#include <string>
#include <vector>

namespace vx::bench {

// In the child: logs in to `addresses` (lab mode, VEXMUND_LAB set), moves `package` to each in
// parallel and prints "<seconds>" on standard output. 0 when every transfer ended with event 14.
int RunSdkTransferChild(const std::vector<std::string>& addresses, const std::string& package);

// In the parent: runs this program again as that child (argument "--sdk-transfer", the package,
// the addresses) and returns its wall seconds, or a negative value when it failed.
double MeasureSdkTransfer(const std::vector<std::string>& addresses, const std::string& package);

} // namespace vx::bench

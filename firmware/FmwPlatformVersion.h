#pragma once
// The firmware version a package names. A package's platform text (tag 4 of a "ZKWFMW22"
// package, the header's text at offset 296 of a "FIRMWARE88" one) reads like
// "IPC_HI3516EV300_V5.6.3.20240301_X": the version is its first "_"-separated piece that starts
// with "V" and a digit. The camera that takes the package reports exactly that text as its
// "FileSystemVersion" after the restart, so the tool compares the two and the simulator derives
// the version it restarts into with the same rule.

#include <string>
#include <string_view>

namespace vx::firmware {

// "IPC_HI3516EV300_V5.6.3.20240301_X" -> "V5.6.3.20240301"; empty when no piece qualifies.
std::string VersionFromPlatformText(std::string_view platformText);

} // namespace vx::firmware

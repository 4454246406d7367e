#pragma once
// What a camera makes of an uploaded firmware package: the package must pass the firmware
// library's checks (every CRC of a package, or the header of an older "FIRMWARE88" package), it
// must name the camera's platform, and it must carry a version. docs/camsim.md has the rules.

#include <string>

namespace vx::firmware {
class FmwStreamCheck;
}

namespace vx::camsim {

struct FirmwareVerdict {
    bool accepted = false;
    std::string version; // the firmware the camera runs after the upgrade
    std::string reason;  // why it was refused
};

// The package as it arrived over the connection, every byte fed to `check` (a camera keeps a
// package's head and its CRCs, not its bytes).
FirmwareVerdict CheckFirmware(firmware::FmwStreamCheck& check, const std::string& platformIdentify);
// The package is the file open at fd (read from offset 0; the descriptor stays open), checked
// as if it had arrived over a connection.
FirmwareVerdict CheckFirmware(int fd, const std::string& platformIdentify);
// The version a package's platform text names: its first "_"-separated piece that starts with
// "V" and a digit (IPC_HI3516EV300_V5.6.3.20240301_X names V5.6.3.20240301); empty for none.
std::string VersionFromPlatformText(const std::string& text);

} // namespace vx::camsim

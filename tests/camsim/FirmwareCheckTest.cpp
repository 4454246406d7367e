// What a virtual camera makes of a firmware package: the firmware library's checks, the
// platform match and the version it will report afterwards.

#include "camsim/FirmwareCheck.h"
#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackageWriter.h"
#include "sdk/netsdk/Socket.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace vx::camsim {
namespace {

// The bytes go into an anonymous memory file, so CheckFirmware gets a real descriptor without
// touching disk. UniqueFd closes it when the test case ends, and MFD_CLOEXEC keeps it out of child
// processes.
netsdk::UniqueFd fileWith(const std::vector<uint8_t>& bytes)
{
    netsdk::UniqueFd fd(memfd_create("package", MFD_CLOEXEC));
    EXPECT_EQ(write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return fd;
}

// A package carries text fields 1 and 4, with field 4 holding the platform text, plus one
// 5000-byte image. build() is dereferenced as if it always succeeds.
std::vector<uint8_t> package(const std::string& platform)
{
    firmware::FmwPackageWriter writer;
    writer.addText(1, "vexmund");
    writer.addText(4, platform);
    writer.addImage(0x10, std::vector<uint8_t>(5000, 0x3C));
    return *writer.build();
}

std::vector<uint8_t> legacy(const std::string& platform)
{
    firmware::FmwLegacyPackageWriter writer;
    writer.setPlatform(platform);
    writer.setPart(1, std::vector<uint8_t>(3000, 0x11));
    return *writer.build();
}

// The version is the underscore-separated piece that begins with V followed by a digit. "IPC_V_X"
// has a V without a digit after it, so it yields nothing.
TEST(FirmwareCheck, VersionIsThePieceThatStartsWithVAndADigit)
{
    const std::pair<const char*, const char*> cases[] = {
        {"IPC_HI3516EV300_V5.6.3.20240301_X", "V5.6.3.20240301"},
        {"IPC_HI3518EV200_LITEOS_V1.0.2_X", "V1.0.2"},
        {"V2.0", "V2.0"},
        {"IPC_VENDOR_X", ""},
        {"IPC_V_X", ""},
        {"", ""},
    };
    for (const auto& [text, version] : cases)
        EXPECT_EQ(VersionFromPlatformText(text), version) << text;
}

TEST(FirmwareCheck, PackagesAreJudgedByTheLibraryThePlatformAndTheVersion)
{
    // Flipping the last byte of the new format, or byte 400 of the older header, must be caught by
    // the library's checks.
    std::vector<uint8_t> damaged = package("IPC_HI3516EV300_V5.6.3.1_X");
    damaged[damaged.size() - 1] ^= 1;
    std::vector<uint8_t> damagedLegacy = legacy("IPC_HI3516EV300_V5.6.3.1_X");
    damagedLegacy[400] ^= 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* identify;
        bool accepted;
        const char* version;
    } cases[] = {
        {"package for the platform", package("IPC_HI3516EV300_V5.6.3.1_X"), "HI3516EV300", true, "V5.6.3.1"},
        {"older format for the platform", legacy("IPC_HI3516EV300_V5.6.4.2_X"), "HI3516EV300", true, "V5.6.4.2"},
        {"package for another platform", package("IPC_SSC335_V3.0.0.1_X"), "HI3516EV300", false, ""},
        {"camera without a platform", package("IPC_SSC335_V3.0.0.1_X"), "", false, ""},
        {"damaged package", damaged, "HI3516EV300", false, ""},
        {"damaged older header", damagedLegacy, "HI3516EV300", false, ""},
        {"no version", package("IPC_HI3516EV300_X"), "HI3516EV300", false, ""},
        {"not a package", std::vector<uint8_t>(20000, 0x5A), "HI3516EV300", false, ""},
        {"a few bytes", {'Z', 'K', 'W'}, "HI3516EV300", false, ""},
    };
    // Every case passes through a fresh memory file. A reason is given exactly when a package is
    // refused, and a version only when it is accepted.
    for (const Case& c : cases) {
        const netsdk::UniqueFd fd = fileWith(c.bytes);
        const FirmwareVerdict verdict = CheckFirmware(fd.get(), c.identify);
        EXPECT_EQ(verdict.accepted, c.accepted) << c.what << ": " << verdict.reason;
        EXPECT_EQ(verdict.version, c.version) << c.what;
        EXPECT_EQ(verdict.reason.empty(), c.accepted) << c.what;
    }
}

} // namespace
} // namespace vx::camsim

/*
 * Decides what a simulated camera makes of an uploaded firmware package. The descriptor overload
 * streams the file into an FmwStreamCheck, and the check overload looks at the head it kept. A
 * head starting "ZKWFMW22" is finished by the firmware library, and its tag 4 is read as the
 * platform text. A head starting "FIRMWARE" has its older header checked, and the platform text is
 * read from a fixed offset. Both paths end in judge, which asks that the text contain the camera's
 * platform identify and name a version.
 */
#include "camsim/FirmwareCheck.h"

#include "firmware/FmwLog.h"
#include "firmware/FmwPackage.h"
#include "firmware/FmwStreamCheck.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace vx::camsim {
namespace {

// Offset of the platform text in an older package's header.
constexpr size_t LegacyPlatformOffset = 296;
constexpr size_t LegacyPlatformSize = 256;

// A package is refused when identify is empty or is not a substring of the platform text.
// Otherwise it needs a version. For example, "IPC_HI3516EV300_V5.6.3.20240301_X" with identify
// "HI3516EV300" is accepted as V5.6.3.20240301.
FirmwareVerdict judge(const std::string& platformText, const std::string& identify)
{
    FirmwareVerdict verdict;
    if (identify.empty() || platformText.find(identify) == std::string::npos) {
        verdict.reason = "package for another platform";
        return verdict;
    }
    verdict.version = VersionFromPlatformText(platformText);
    if (verdict.version.empty()) {
        verdict.reason = "package without a version";
        return verdict;
    }
    verdict.accepted = true;
    return verdict;
}

} // namespace

std::string VersionFromPlatformText(const std::string& text)
{
    size_t start = 0;
    // Using <= lets the empty piece after a trailing '_' be looked at too. A piece must have at
    // least two bytes, so "IPC_V" gives nothing and "IPC_V2_X" gives "V2".
    while (start <= text.size()) {
        const size_t end = text.find('_', start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece.size() >= 2 && piece[0] == 'V' && piece[1] >= '0' && piece[1] <= '9')
            return piece;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

FirmwareVerdict CheckFirmware(firmware::FmwStreamCheck& check, const std::string& identify)
{
    // The library's check log is the tool's; here it would flood the simulator's output.
    const vx::firmware::FmwScopedLogSink quiet(vx::firmware::FmwDiscardLog, nullptr);
    // The older header is read from the package's first bytes, zero-filled when it is shorter.
    std::vector<uint8_t> head(FMW_LEGACY_READ_SIZE, 0);
    const std::span<const uint8_t> kept = check.head();
    std::copy_n(kept.begin(), std::min(kept.size(), head.size()), head.begin());
    const uint64_t got = check.received();
    // Checking got >= 8 makes sure the compared bytes came from the package and not from the zero
    // fill.
    if (got >= 8 && std::memcmp(head.data(), "ZKWFMW22", 8) == 0) {
        int error = 0;
        FmwPackage* package = check.finish(&error);
        if (!package)
            return {false, {}, "damaged package (error " + std::to_string(error) + ")"};
        const char* tag = FmwGetTag(package, 4);
        const std::string platform = tag ? tag : "";
        // The tag is copied into platform before the package is closed, so judge never uses the
        // library's pointer.
        FmwClose(package);
        return judge(platform, identify);
    }
    if (got >= FMW_LEGACY_HEADER_SIZE && std::memcmp(head.data(), "FIRMWARE", 8) == 0) {
        uint32_t part1 = 0, part2 = 0, part3 = 0;
        if (CheckLegacyHeader(head.data(), &part1, &part2, &part3, nullptr) != 0)
            return {false, {}, "damaged package header"};
        const char* text = reinterpret_cast<const char*>(head.data() + LegacyPlatformOffset);
        // strnlen stops at 256 bytes when the header's text has no terminating NUL.
        return judge(std::string(text, strnlen(text, LegacyPlatformSize)), identify);
    }
    return {false, {}, "not a firmware package"};
}

FirmwareVerdict CheckFirmware(int fd, const std::string& identify)
{
    firmware::FmwStreamCheck check;
    std::vector<uint8_t> buffer(256 * 1024);
    for (off_t offset = 0;;) {
        // pread reads at an explicit offset and leaves the descriptor's file position alone. The
        // loop ends at end of file (0) or on an error (-1), and either way the package is judged
        // on the bytes that arrived.
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), offset);
        if (n <= 0)
            break;
        check.feed(buffer.data(), static_cast<size_t>(n));
        offset += n;
    }
    return CheckFirmware(check, identify);
}

} // namespace vx::camsim

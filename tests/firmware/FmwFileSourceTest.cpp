// The payload check of a package file, both ways it can take the payload in: through the
// mapping (FmwOpenFile's way) and by reads. Every case runs both ways and must agree.
#include "firmware/FmwFileSource.h"
#include "firmware/FmwLayout.h"
#include "firmware/FmwLog.h"
#include "firmware/FmwMappedRange.h"
#include "tests/firmware/FmwTestPackages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

using namespace vx::firmware;
using namespace vx::firmware::test;
using testing::HasSubstr;

namespace {

using Payload = FmwFileSource::Payload;
constexpr Payload BothWays[] = {Payload::Mapped, Payload::Read};

void CollectLine(const char* line, void* user)
{
    *static_cast<std::string*>(user) += line;
}

struct Checked {
    int code = -1;
    std::string log;
};

// Opens the file, reads its fixed area, then (after `beforeCheck`, with the file open) checks
// the payload the given way.
template <typename BeforeCheck>
Checked CheckPayload(const std::string& path, Payload way, BeforeCheck beforeCheck)
{
    Checked checked;
    const FmwScopedLogSink sink(&CollectLine, &checked.log);
    FmwFileSource source;
    stHdrFa fixedArea{};
    if (!source.open(path.c_str()) || !source.read(0, &fixedArea, sizeof fixedArea))
        return checked;
    source.setPayloadReading(way);
    beforeCheck();
    checked.code = source.checkPayload(fixedArea, nullptr);
    return checked;
}

Checked CheckPayload(const std::string& path, Payload way)
{
    return CheckPayload(path, way, [] {});
}

const char* NameOf(Payload way)
{
    return way == Payload::Mapped ? "mapped" : "read";
}

class FmwFileSourceTest : public testing::Test {
protected:
    TempFolder folder;
};

} // namespace

// Lengths around the mapping's windows and the reads' blocks, each with a payload byte changed
// at the first byte of the payload, on both sides of the first window's end, and at the last
// byte: the file CRC catches each, both ways.
TEST_F(FmwFileSourceTest, FileCrcHoldsForLengthsAroundWindowAndReadBoundariesBothWays)
{
    const uint32_t headerOnly = static_cast<uint32_t>(PackageWithImages(3, 1, 0).size());
    const uint32_t toWindow = static_cast<uint32_t>(MappedWindowSize) - headerOnly; // file ends on a window
    const uint32_t window = static_cast<uint32_t>(MappedWindowSize);
    for (const uint32_t imageSize : {toWindow - 1, toWindow, toWindow + 1, toWindow + window, toWindow + window + 4097,
                                     FmwFileSource::ReadSize * 3 + 5}) {
        SCOPED_TRACE(imageSize);
        const Bytes bytes = PackageWithImages(3, 1, imageSize);
        const std::string path = folder.write("p.bin", bytes);
        for (const Payload way : BothWays)
            EXPECT_EQ(CheckPayload(path, way).code, FMW_OK) << NameOf(way);
        for (const size_t at : {size_t{headerOnly}, size_t{window - 1}, size_t{window}, bytes.size() - 1}) {
            if (at >= bytes.size())
                continue;
            Bytes damaged = bytes;
            damaged[at] ^= 0x01;
            Reseal(damaged, ResealImages);
            WriteField(damaged, offsetof(stHdrFa, file_crc), ReadField(bytes, offsetof(stHdrFa, file_crc)));
            const std::string damagedPath = folder.write("d.bin", damaged);
            for (const Payload way : BothWays)
                EXPECT_EQ(CheckPayload(damagedPath, way).code, FMW_ERR_FILE_CRC) << NameOf(way) << " at " << at;
        }
    }
}

// Eight images of 600001 bytes lie across the 2 MiB windows: every image CRC is computed from
// its pieces in several windows; a byte changed in the image across the first window's end
// (image 3, with the file CRC made right again) fails that image's check, both ways.
TEST_F(FmwFileSourceTest, ImagesAcrossWindowsAreCheckedWhole)
{
    const Bytes bytes = PackageWithImages(3, 8, 600001);
    const std::string path = folder.write("p.bin", bytes);
    for (const Payload way : BothWays)
        EXPECT_EQ(CheckPayload(path, way).code, FMW_OK) << NameOf(way);

    Bytes damaged = bytes;
    damaged[MappedWindowSize + 7] ^= 0x40;
    Reseal(damaged); // the file CRC right again, the image CRCs as they were
    const std::string damagedPath = folder.write("d.bin", damaged);
    for (const Payload way : BothWays) {
        const Checked checked = CheckPayload(damagedPath, way);
        EXPECT_EQ(checked.code, FMW_ERR_IMAGE) << NameOf(way);
        EXPECT_THAT(checked.log, HasSubstr("] checked ok, then check each img file crc")) << NameOf(way);
        EXPECT_THAT(checked.log, HasSubstr("Sorry, img file crc check is failed")) << NameOf(way);
    }
}

// The file is cut after it was opened (another program rewriting it, a full disk): the check
// ends with the file CRC's error and the read failure in the log, never with a crash, both ways
// and wherever the cut falls.
TEST_F(FmwFileSourceTest, FileCutWhileBeingCheckedFailsTheCheckInsteadOfTheProcess)
{
    const Bytes bytes = PackageWithImages(3, 2, static_cast<uint32_t>(MappedWindowSize));
    for (const uint64_t keep : {uint64_t{FixedAreaSize}, uint64_t{4096}, MappedWindowSize + 100, bytes.size() - 1}) {
        for (const Payload way : BothWays) {
            SCOPED_TRACE(std::string(NameOf(way)) + " keeping " + std::to_string(keep));
            const std::string path = folder.write("p.bin", bytes);
            const Checked checked = CheckPayload(path, way, [&] { std::filesystem::resize_file(path, keep); });
            EXPECT_EQ(checked.code, FMW_ERR_FILE_CRC);
            EXPECT_THAT(checked.log, HasSubstr("Sorry, read fmw[" + path + "] at offset["));
        }
    }
}

/*
 * Tests the legacy header check. Each package comes from FmwLegacyPackageWriter, gets one field
 * damaged, and its header CRC is usually recomputed with zlib. CheckLegacyHeader must then return
 * 0 with the flagged part sizes, or -1. A short file read through ReadLegacyHeaderBlock must come
 * back zero-filled. A platform field with no zero byte must yield exactly the field's bytes.
 */
#include "firmware/FmwLayout.h"
#include "firmware/FmwLegacyHeader.h"
#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackage.h"
#include "tests/firmware/FmwTestPackages.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

using namespace vx::firmware;
using namespace vx::firmware::test;

namespace {

// Byte offsets of header fields, used with ReadField and WriteField.
constexpr size_t Total = offsetof(FmwLegacyHeader, total_size);
constexpr size_t Flags = offsetof(FmwLegacyHeader, part_flags);
constexpr size_t Part1 = offsetof(FmwLegacyHeader, part1_size);
constexpr size_t Part2 = offsetof(FmwLegacyHeader, part2_size);
constexpr size_t Part3 = offsetof(FmwLegacyHeader, part3_size);

// The header's CRC as zlib computes it, with the CRC field taken as 0.
void resealLegacy(Bytes& bytes)
{
    // The CRC covers the whole header, including its own field, so that field is zeroed before the
    // CRC is computed and stored.
    WriteField(bytes, offsetof(FmwLegacyHeader, header_crc), 0);
    WriteField(bytes, offsetof(FmwLegacyHeader, header_crc),
               static_cast<uint32_t>(crc32(0, bytes.data(), FMW_LEGACY_HEADER_SIZE)));
}

// The caller's view: the file's first 8192 bytes in a zero-filled buffer.
int check(const Bytes& file, uint32_t (&parts)[3], Bytes* copy = nullptr)
{
    LegacyHeaderBlock block{};
    // The block starts zeroed, and only min(file size, block size) bytes are copied, so a file
    // shorter than the block leaves zeros after its end.
    std::memcpy(block.data(), file.data(), std::min(file.size(), block.size()));
    uint8_t header[FMW_LEGACY_HEADER_SIZE];
    const int result = CheckLegacyHeader(block.data(), &parts[0], &parts[1], &parts[2], header);
    if (copy)
        copy->assign(header, header + sizeof header);
    return result;
}

Bytes withParts()
{
    FmwLegacyPackageWriter writer;
    writer.setPlatform("IPC_GK7205_V5.0.1.2_X");
    // Only parts 1 and 3 are given, so part 2's flag stays clear; the package is 1556 + 1000 +
    // 9000 = 11556 bytes.
    writer.setPart(1, Bytes(1000, 1));
    writer.setPart(3, Bytes(9000, 3));
    return *writer.build();
}

} // namespace

TEST(FmwLegacyHeader, HeaderOf1556WithNoPartIsValid)
{
    FmwLegacyPackageWriter writer;
    const Bytes bytes = *writer.build();
    // 1556 bytes is the header alone, with a total of 1556 and no part flags.
    ASSERT_EQ(bytes.size(), 1556u);
    EXPECT_EQ(ReadField(bytes, Total), 1556u);
    EXPECT_EQ(ReadField(bytes, Flags), 0u);
    // The parts are seeded with 9 so that the test shows the check writing 0 into each of them.
    uint32_t parts[3] = {9, 9, 9};
    EXPECT_EQ(check(bytes, parts), 0);
    EXPECT_EQ(parts[0] + parts[1] + parts[2], 0u);
}

TEST(FmwLegacyHeader, FlaggedPartsAreSummedAndHandedOutUnflaggedOnesIgnored)
{
    Bytes bytes = withParts();
    ASSERT_EQ(bytes.size(), 1556u + 1000 + 9000);
    // With the header resealed, only the missing flag can make the check ignore the 777.
    WriteField(bytes, Part2, 777); // present in the field, but its flag is not set
    resealLegacy(bytes);
    uint32_t parts[3] = {};
    Bytes copy;
    EXPECT_EQ(check(bytes, parts, &copy), 0);
    EXPECT_EQ(parts[0], 1000u);
    EXPECT_EQ(parts[1], 0u);
    EXPECT_EQ(parts[2], 9000u);
    // The header copy handed out must equal the package's leading bytes.
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), bytes.begin()));
    EXPECT_EQ(LegacyPlatformText(copy.data()), "IPC_GK7205_V5.0.1.2_X");
}

TEST(FmwLegacyHeader, FailuresReturnMinusOne)
{
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        bool reseal;
    };
    // Unresealed cases keep the old CRC and fail on it; resealed cases get a valid CRC, so only
    // the damaged field can cause the -1.
    const Case cases[] = {
        {"header CRC", [](Bytes& b) { b[8] ^= 1; }, false},
        {"a header byte", [](Bytes& b) { b[1000] ^= 1; }, false},
        {"marker", [](Bytes& b) { b[7] = 'F'; }, true},
        {"total one above", [](Bytes& b) { WriteField(b, Total, ReadField(b, Total) + 1); }, true},
        {"part flag dropped", [](Bytes& b) { WriteField(b, Flags, 1); }, true},
        {"part sizes that wrap 32 bits to the total", [](Bytes& b) {
             // All three parts are flagged. 0xFFFFFFFF + 1 + 0 only becomes 0 when the sum wraps
             // at 32 bits, and adding the 1556-byte header then matches the total of 1556; the
             // check must still refuse it.
             WriteField(b, Flags, 7);
             WriteField(b, Part1, 0xFFFFFFFFu);
             WriteField(b, Part2, 1);
             WriteField(b, Part3, 0);
             WriteField(b, Total, 1556);
         }, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = withParts();
        c.damage(bytes);
        if (c.reseal)
            resealLegacy(bytes);
        uint32_t parts[3] = {};
        EXPECT_EQ(check(bytes, parts), -1) << c.name;
    }
}

TEST(FmwLegacyHeader, ShortFileIsReadZeroFilledAndAPlatformFieldWithoutZeroStaysInside)
{
    TempFolder folder;
    Bytes bytes = withParts();
    // 256 'P' bytes leave the platform field with no zero; LegacyPlatformText must return exactly
    // those 256 characters.
    std::memset(bytes.data() + offsetof(FmwLegacyHeader, platform), 'P', 256);
    resealLegacy(bytes);
    bytes.resize(1556); // the parts are missing; the header alone still checks
    LegacyHeaderBlock block;
    // Filling with 0xAA makes the zero fill after the 1556 read bytes visible.
    block.fill(0xAA);
    ASSERT_TRUE(ReadLegacyHeaderBlock(folder.write("old.bin", bytes).c_str(), block));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.begin()));
    EXPECT_TRUE(std::all_of(block.begin() + 1556, block.end(), [](uint8_t b) { return b == 0; }));
    // All the out-pointers may be null when only the verdict is wanted.
    EXPECT_EQ(CheckLegacyHeader(block.data(), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(LegacyPlatformText(block.data()), std::string(256, 'P'));
    EXPECT_FALSE(ReadLegacyHeaderBlock("/nonexistent/old.bin", block));
}

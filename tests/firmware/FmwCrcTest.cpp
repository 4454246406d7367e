/*
 * Checks the library's CRC-32 against zlib's crc32. Crc32 is tested alone, chained from a running
 * value and combined with Crc32Combine. FmwRangeCrc is tested by feeding it one stream in
 * random-sized chunks and reading back a CRC for each of many byte ranges.
 */
#include "firmware/FmwCrc32.h"
#include "firmware/FmwRangeCrc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace vx::firmware;

namespace {

// A fixed seed makes every run see the same bytes, so a failure can be repeated.
std::vector<uint8_t> randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(rng());
    return bytes;
}

// This is the reference value; zlib takes a uInt length, and every length used here (at most
// 70000) fits.
uint32_t zlibCrc(const uint8_t* data, size_t size)
{
    return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
}

} // namespace

TEST(FmwCrc32, KnownValueOfAbc)
{
    EXPECT_EQ(Crc32(0, "abc", 3), 0x352441C2u);
    // A CRC over no bytes, started from 0, stays 0; a null pointer with length 0 is accepted.
    EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
}

TEST(FmwCrc32, MatchesZlibForEveryLengthAndAlignmentAndChaining)
{
    const auto bytes = randomBytes(70000, 7);
    // The lengths sit just below, at and above several powers of two, and offsets 1 and 7 start
    // off alignment; the largest case ends at 7 + 69990 = 69997, inside the 70000 bytes.
    for (size_t length : {1ul, 3ul, 15ul, 16ul, 63ul, 64ul, 255ul, 1023ul, 1024ul, 1025ul, 4099ul, 65536ul, 69990ul}) {
        for (size_t offset : {0ul, 1ul, 7ul}) {
            SCOPED_TRACE(testing::Message() << "length " << length << " offset " << offset);
            const uint8_t* data = bytes.data() + offset;
            EXPECT_EQ(Crc32(0, data, length), zlibCrc(data, length));
            const size_t half = length / 2;
            // Passing the first half's CRC as the start value must continue it; for length 1, half
            // is 0, so the chain starts from an empty run.
            EXPECT_EQ(Crc32(Crc32(0, data, half), data + half, length - half), zlibCrc(data, length));
            // Combine joins the two halves' CRCs using only the second half's length.
            EXPECT_EQ(Crc32Combine(zlibCrc(data, half), zlibCrc(data + half, length - half), length - half),
                      zlibCrc(data, length));
        }
    }
}

// Overlapping, nested, empty and adjacent ranges, fed in chunks of random sizes: each range's
// CRC must be zlib's CRC of its bytes.
TEST(FmwRangeCrc, EachRangeGetsTheCrcOfItsBytesWhateverTheChunking)
{
    const auto bytes = randomBytes(20000, 11);
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        std::vector<ByteRange> ranges;
        const int count = 1 + static_cast<int>(rng() % 9);
        for (int i = 0; i < count; ++i) {
            uint64_t a = rng() % (bytes.size() + 1);
            // In about one case in four the end equals the start, which makes an empty range; ends
            // are exclusive and can reach bytes.size().
            uint64_t b = rng() % 4 == 0 ? a : rng() % (bytes.size() + 1);
            ranges.push_back({std::min(a, b), std::max(a, b)});
        }
        FmwRangeCrc crcs(ranges);
        // Feeding starts at streamBegin rather than 0, and stops at streamEnd.
        uint64_t position = crcs.streamBegin();
        while (position < crcs.streamEnd()) {
            // Each chunk is 1 to 3000 bytes, clamped to what is left of the stream.
            const uint64_t chunk = std::min<uint64_t>(1 + rng() % 3000, crcs.streamEnd() - position);
            crcs.feed(bytes.data() + position, chunk);
            position += chunk;
        }
        for (size_t i = 0; i < ranges.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << " range " << ranges[i].begin << ".." << ranges[i].end);
            EXPECT_EQ(crcs.crcOf(i), zlibCrc(bytes.data() + ranges[i].begin, ranges[i].end - ranges[i].begin));
        }
    }
}

// G.711 decoding against the standard's own table values (ITU-T G.711, tables 1 and 2).

#include "sdk/player/G711.h"

#include <gtest/gtest.h>

namespace vx::player {
namespace {

TEST(G711Test, MuLawCodesDecodeToTheStandardsValues)
{
    struct Case {
        uint8_t code;
        int16_t value;
    } cases[] = {
        {0xFF, 0}, {0x7F, 0}, {0x80, 32124}, {0x00, -32124}, {0xFE, 8}, {0x7E, -8}, {0xEF, 132}, {0xF0, 120}, {0x70, -120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeMuLaw(c.code), c.value) << std::hex << int(c.code);
}

TEST(G711Test, ALawCodesDecodeToTheStandardsValues)
{
    struct Case {
        uint8_t code;
        int16_t value;
    } cases[] = {
        {0xD5, 8}, {0x55, -8}, {0xAA, 32256}, {0x2A, -32256}, {0xD4, 24}, {0xC5, 264},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeALaw(c.code), c.value) << std::hex << int(c.code);
}

TEST(G711Test, MuLawIsMonotonicOverEachHalf)
{
    // Codes 0x00..0x7F run from the most negative value up to 0, 0xFF..0x80 from 0 up.
    for (int code = 1; code < 0x80; ++code)
        EXPECT_GE(DecodeMuLaw(static_cast<uint8_t>(code)), DecodeMuLaw(static_cast<uint8_t>(code - 1))) << code;
    for (int code = 0xFE; code >= 0x80; --code)
        EXPECT_GE(DecodeMuLaw(static_cast<uint8_t>(code)), DecodeMuLaw(static_cast<uint8_t>(code + 1))) << code;
}

} // namespace
} // namespace vx::player

// How texts are split into mode segments and which version they get.
#include "labels/QrSymbolEncoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Segments = std::vector<std::pair<int, int>>;  // (mode, length in bytes)

// Short aliases for the mode constants keep the expected segment lists in the table readable.
constexpr int N = CQrSymbolEncoder::ModeNumeric;
constexpr int A = CQrSymbolEncoder::ModeAlphanumeric;
constexpr int B = CQrSymbolEncoder::ModeByte;
constexpr int K = CQrSymbolEncoder::ModeKanji;

// One encoding case: the text must split into exactly these (mode, byte length) segments, need
// this many data bits and get this smallest version at the given level.
struct SegmentCase {
    const char* name;
    std::string text;
    int level;
    Segments segments;
    int bits;     // bit-stream length before the terminator
    int version;  // smallest fitting version
};

class QrSegmentationTest : public ::testing::TestWithParam<SegmentCase> {
protected:
    // Each test gets a fresh encoder, so no state from another case carries over.
    std::unique_ptr<CQrSymbolEncoder> encoder = std::make_unique<CQrSymbolEncoder>();
};

TEST_P(QrSegmentationTest, SplitsJoinsAndSizes)
{
    const SegmentCase& c = GetParam();
    // Version 0 with extension lets the encoder pick the smallest fitting version. The explicit
    // length counts embedded zero bytes.
    ASSERT_TRUE(encoder->Encode(c.level, 0, 1, -1, c.text.data(), static_cast<int>(c.text.size())));
    Segments actual;
    for (int i = 0; i < encoder->SegmentCount(); ++i)
        actual.emplace_back(encoder->SegmentModeAt(i), encoder->SegmentLength(i));
    EXPECT_EQ(actual, c.segments);
    // "HELLO WORLD" gives 4 + 9 + 5 × 11 + 6 = 74 bits. "abc123DEF" gives 36 bits for three bytes
    // plus 4 + 9 + 33 = 46 for six alphanumeric characters, 82 in all. Kanji lengths count bytes,
    // so the six bytes of "ShiftJisPairs" are three characters: 12 + 3 × 13 = 51.
    EXPECT_EQ(encoder->DataBitCount(), c.bits);
    EXPECT_EQ(encoder->Version(), c.version);
    // The side is 4 modules per version plus 17, so version 2 is 25 modules.
    EXPECT_EQ(encoder->SymbolSize(), c.version * 4 + 17);
}

// Bit counts by hand: numeric 4+10+10/3 digits, alphanumeric 4+9+11/2 characters, byte 4+8+8 each,
// Kanji 4+8+13 each (versions 1-9).
const SegmentCase kSegmentCases[] = {
    {"ElevenCapitalsAndSpace", "HELLO WORLD", CQrSymbolEncoder::LevelQ, {{A, 11}}, 74, 1},
    {"LowerDigitsUpperEndsAsByteThenAlnum", "abc123DEF", CQrSymbolEncoder::LevelQ, {{B, 3}, {A, 6}}, 82, 1},
    {"SixDigitsBetweenLongByteRunsStayNumeric", "abcdefghij123456klmnopqrst", CQrSymbolEncoder::LevelM,
     {{B, 10}, {N, 6}, {B, 10}}, 92 + 34 + 92, 2},
    {"TrailingLeadByteStaysByte", "123\x81", CQrSymbolEncoder::LevelL, {{N, 3}, {B, 1}}, 24 + 20, 1},
    {"LoneLeadByteAfterLetters", "abc\x81", CQrSymbolEncoder::LevelL, {{B, 4}}, 44, 1},
    {"ShiftJisPairs", "\x93\xfa\x96\x7b\x8c\xea", CQrSymbolEncoder::LevelH, {{K, 6}}, 12 + 39, 1},
    {"KanjiAndOneLetterJoinAsBytes", "\x93\xfa" "a", CQrSymbolEncoder::LevelL, {{B, 3}}, 36, 1},
    {"InvalidSecondByteIsNotKanji", "\x93\x3f", CQrSymbolEncoder::LevelL, {{B, 2}}, 28, 1},
    {"DigitAndCapitalBecomeAlnum", "A1", CQrSymbolEncoder::LevelL, {{A, 2}}, 24, 1},
    {"AlnumSingleJoinsByteInFront", "abC123", CQrSymbolEncoder::LevelL, {{B, 3}, {N, 3}}, 60, 1},
    {"AlnumSingleJoinsByteBehind", "123Cab", CQrSymbolEncoder::LevelL, {{N, 3}, {B, 3}}, 60, 1},
    {"ShortRunsBetweenBytesCollapse", "abC123Cab", CQrSymbolEncoder::LevelL, {{B, 9}}, 84, 1},
    {"LongDigitRun", std::string(41, '7'), CQrSymbolEncoder::LevelL, {{N, 41}}, 14 + 130 + 7, 1},
    {"ZeroBytesInsideGivenLength", std::string("a\0b", 3), CQrSymbolEncoder::LevelL, {{B, 3}}, 36, 1},
};

// Each instantiated test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, QrSegmentationTest, ::testing::ValuesIn(kSegmentCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The requested version is a lower bound. With autoExtent 1 the encoder may grow it to the
// smallest fitting version; with 0 it keeps the requested version or fails.
struct VersionCase {
    const char* name;
    int textLength;  // lower-case letters: one byte segment
    int level;
    int requested;
    int autoExtent;
    int expected;  // 0: encoding fails
};

class QrVersionChoiceTest : public ::testing::TestWithParam<VersionCase> {
protected:
    std::unique_ptr<CQrSymbolEncoder> encoder = std::make_unique<CQrSymbolEncoder>();
};

TEST_P(QrVersionChoiceTest, ChoosesVersion)
{
    const VersionCase& c = GetParam();
    const std::string text(static_cast<size_t>(c.textLength), 'q');
    // Mask -1 lets the encoder choose the mask.
    const bool ok = encoder->Encode(c.level, c.requested, c.autoExtent, -1, text.data(), c.textLength);
    if (c.expected == 0) {
        EXPECT_FALSE(ok);
        // A failed encode leaves no symbol, so SymbolSize reads 0.
        EXPECT_EQ(encoder->SymbolSize(), 0);
    } else {
        ASSERT_TRUE(ok);
        EXPECT_EQ(encoder->Version(), c.expected);
    }
}

// Byte capacities: version 1-L 17, 9-L 230 (8-bit count), 10-L 271 (16-bit count), 40-L 2953,
// 40-H 1273 (ISO/IEC 18004 Table 7).
const VersionCase kVersionCases[] = {
    {"SmallestFits", 17, CQrSymbolEncoder::LevelL, 0, 1, 1},
    {"OneMoreByteNeedsVersion2", 18, CQrSymbolEncoder::LevelL, 0, 1, 2},
    {"LastOfFirstGroup", 230, CQrSymbolEncoder::LevelL, 0, 1, 9},
    {"WiderCountFieldMovesToSecondGroup", 231, CQrSymbolEncoder::LevelL, 0, 1, 10},
    {"LargestByteTextAtL", 2953, CQrSymbolEncoder::LevelL, 0, 1, 40},
    {"ByteTextTooLongAtL", 2954, CQrSymbolEncoder::LevelL, 0, 1, 0},
    {"LargestByteTextAtH", 1273, CQrSymbolEncoder::LevelH, 0, 1, 40},
    {"ByteTextTooLongAtH", 1274, CQrSymbolEncoder::LevelH, 0, 1, 0},
    {"LargerRequestedVersionIsKept", 5, CQrSymbolEncoder::LevelQ, 12, 0, 12},
    {"RequestedVersionInLastGroup", 5, CQrSymbolEncoder::LevelQ, 33, 0, 33},
    {"SmallRequestedVersionExtends", 100, CQrSymbolEncoder::LevelQ, 2, 1, 8},
    {"SmallRequestedVersionWithoutExtentFails", 100, CQrSymbolEncoder::LevelQ, 2, 0, 0},
    {"RequestedGroupTooSmallMovesOn", 400, CQrSymbolEncoder::LevelL, 3, 1, 13},
};

INSTANTIATE_TEST_SUITE_P(Cases, QrVersionChoiceTest, ::testing::ValuesIn(kVersionCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(QrEncoderInputTest, RejectsUnusableInput)
{
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    // A successful encode comes first, so the checks below also show that a failure clears an
    // earlier symbol.
    ASSERT_TRUE(encoder->Encode(2, 0, 1, -1, "VALID", 0));
    EXPECT_FALSE(encoder->Encode(2, 0, 1, -1, "", 0)) << "empty text";
    EXPECT_EQ(encoder->SymbolSize(), 0) << "a failed encode leaves no symbol";
    // A null text is refused even with a non-zero length.
    EXPECT_FALSE(encoder->Encode(2, 0, 1, -1, nullptr, 5));
    // As the refusals show, the valid ranges are level 0 to 3, version 0 to 40 and mask -1 to 7.
    EXPECT_FALSE(encoder->Encode(4, 0, 1, -1, "A", 0)) << "level";
    EXPECT_FALSE(encoder->Encode(-1, 0, 1, -1, "A", 0)) << "level";
    EXPECT_FALSE(encoder->Encode(2, 41, 1, -1, "A", 0)) << "version";
    EXPECT_FALSE(encoder->Encode(2, -1, 1, -1, "A", 0)) << "version";
    EXPECT_FALSE(encoder->Encode(2, 0, 1, 8, "A", 0)) << "mask";
    EXPECT_FALSE(encoder->Encode(2, 0, 1, -2, "A", 0)) << "mask";

    const std::string digits(7089, '5');
    // 7089 digits fill version 40 at level L exactly; one more digit no longer fits.
    EXPECT_TRUE(encoder->Encode(0, 0, 1, -1, digits.data(), 7089)) << "largest numeric text at L";
    EXPECT_EQ(encoder->Version(), 40);
    EXPECT_FALSE(encoder->Encode(0, 0, 1, -1, (digits + "5").data(), 7090));
    const std::string longText(100000, 'x');
    // Length 0 makes the encoder measure the terminated text itself, and 100000 characters must
    // still be refused.
    EXPECT_FALSE(encoder->Encode(0, 0, 1, -1, longText.c_str(), 0)) << "terminated text far too long";
}

TEST(QrEncoderInputTest, LengthZeroStopsAtTerminatingZero)
{
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    // The array holds "abc", a zero byte, "def" and the closing zero. Length 0 stops at the first
    // zero, while length 7 includes it and the rest.
    const char text[] = "abc\0def";
    ASSERT_TRUE(encoder->Encode(0, 0, 1, -1, text, 0));
    ASSERT_EQ(encoder->SegmentCount(), 1);
    EXPECT_EQ(encoder->SegmentLength(0), 3);
    ASSERT_TRUE(encoder->Encode(0, 0, 1, -1, text, 7));
    EXPECT_EQ(encoder->SegmentLength(0), 7);
}

TEST(QrEncoderInputTest, AlternatingClassesLongerThanAnySymbolFailCleanly)
{
    // Thousands of one-byte segments before joining: more segments than data codewords.
    std::string text;
    // Letters and digits alternate, so before joining each character starts its own segment.
    for (int i = 0; i < 7000; ++i)
        text += (i % 2 == 0) ? 'a' : '1';
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    EXPECT_FALSE(encoder->Encode(0, 0, 1, -1, text.data(), static_cast<int>(text.size())));
    // 2900 bytes fit within 2953, the version 40-L byte capacity, once the alternating run joins
    // into one byte segment.
    const std::string fits = text.substr(0, 2900);
    EXPECT_TRUE(encoder->Encode(0, 0, 1, -1, fits.data(), static_cast<int>(fits.size())));
    EXPECT_EQ(encoder->SegmentCount(), 1);
    EXPECT_EQ(encoder->SegmentModeAt(0), B);
}

}  // namespace

// The finished symbol: function patterns, format and version information, mask choice.
#include "QrTestSupport.h"

#include "labels/QrSymbolEncoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Remainder of a polynomial over GF(2) (bit i = coefficient of x^i) divided by a generator.
int PolynomialRemainder(int value, int generator)
{
    // Degree is the index of the generator's highest set bit: 10 for 0x537, 12 for 0x1F25.
    int degree = 0;
    while ((generator >> (degree + 1)) != 0)
        ++degree;
    // Long division from bit 30 down: each set bit at or above the degree is cleared by XORing the
    // generator shifted under it, leaving only bits below the degree.
    for (int bit = 30; bit >= degree; --bit) {
        if ((value >> bit) & 1)
            value ^= generator << (bit - degree);
    }
    return value;
}

class QrSymbolTest : public ::testing::Test {
protected:
    // A module value of 0 means dark; the first structure test checks that every other module is
    // 255.
    bool Dark(int x, int y) const { return encoder->Module(x, y) == 0; }

    void Encode(int level, int version, int mask, const std::string& text)
    {
        // A failed ASSERT here only returns from this helper, and the calling test goes on.
        ASSERT_TRUE(encoder->Encode(level, version, 0, mask, text.data(), static_cast<int>(text.size())));
        ASSERT_EQ(encoder->Version(), version);
    }

    // The two copies of the format information as placed by ISO/IEC 18004.
    int FormatCopyNearTopLeft() const
    {
        // Bits 0-5 go down column 8 and bits 6-7 skip the timing row 6; bits 9-14 run left along
        // row 8 from column 5 to 0, skipping the timing column.
        int bits = 0;
        for (int i = 0; i <= 5; ++i)
            bits |= Dark(8, i) << i;
        bits |= Dark(8, 7) << 6;
        bits |= Dark(8, 8) << 7;
        bits |= Dark(7, 8) << 8;
        for (int i = 9; i < 15; ++i)
            bits |= Dark(14 - i, 8) << i;
        return bits;
    }

    int FormatCopySplit() const
    {
        const int n = encoder->SymbolSize();
        int bits = 0;
        // Bits 0-7 run left along row 8 from the right edge; bits 8-14 occupy column 8 from row
        // n-7 to n-1, so the dark module at (8, n-8) is left out.
        for (int i = 0; i < 8; ++i)
            bits |= Dark(n - 1 - i, 8) << i;
        for (int i = 8; i < 15; ++i)
            bits |= Dark(8, n - 15 + i) << i;
        return bits;
    }

    int VersionBlock(bool lowerLeft) const
    {
        const int n = encoder->SymbolSize();
        int bits = 0;
        // Bit i*3+j: the lower-left block reads column i, row n-11+j, and the top-right block
        // reads the transposed position, so both copies give the same word.
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 3; ++j)
                bits |= (lowerLeft ? Dark(i, n - 11 + j) : Dark(n - 11 + j, i)) << (i * 3 + j);
        return bits;
    }

    // Each test gets its own encoder through the fixture.
    std::unique_ptr<CQrSymbolEncoder> encoder = std::make_unique<CQrSymbolEncoder>();
};

TEST_F(QrSymbolTest, ModulesAreBlackOrWhiteWithFindersAndTiming)
{
    // A mask of -1 leaves the choice of mask to the encoder.
    Encode(CQrSymbolEncoder::LevelM, 3, -1, "FUNCTION PATTERNS");
    const int n = encoder->SymbolSize();
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            ASSERT_TRUE(encoder->Module(x, y) == 0 || encoder->Module(x, y) == 255) << x << "," << y;
    const int corners[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    for (const auto& corner : corners) {
        for (int dy = 0; dy < 7; ++dy) {
            for (int dx = 0; dx < 7; ++dx) {
                // Ring is the distance from the finder centre in the larger of the two axes; only
                // ring 2 is light, which gives a dark 3×3 core, a light ring and a dark border.
                const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
                EXPECT_EQ(Dark(corner[0] + dx, corner[1] + dy), ring != 2) << dx << "," << dy;
            }
        }
    }
    // Timing modules between the separators alternate, dark on even indices.
    for (int k = 8; k <= n - 9; ++k) {
        EXPECT_EQ(Dark(k, 6), k % 2 == 0);
        EXPECT_EQ(Dark(6, k), k % 2 == 0);
    }
    // The single dark module above the lower-left format copy.
    EXPECT_TRUE(Dark(8, n - 8));
    // the single alignment pattern of version 3 at (22, 22)
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(Dark(22 + dx, 22 + dy), std::max(std::abs(dx), std::abs(dy)) != 1);
}

TEST_F(QrSymbolTest, FormatInformationForEveryLevelAndMask)
{
    // Format words of mask 0 as listed by the standard, per level L, M, Q, H.
    const int kMaskZeroWords[4] = {0x77C4, 0x5412, 0x355F, 0x1689};
    // Two-bit level codes in the order of the level indices 0-3.
    const int kLevelCodes[4] = {1, 0, 3, 2};
    for (int level = 0; level < 4; ++level) {
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(testing::Message() << "level " << level << " mask " << mask);
            // Version 2 for all 32 level and mask combinations, so the format positions stay the
            // same.
            Encode(level, 2, mask, "FORMAT");
            const int word = FormatCopyNearTopLeft();
            EXPECT_EQ(FormatCopySplit(), word);
            // Once the XOR pattern 0x5412 is removed, the 15-bit word must divide evenly by the
            // generator.
            EXPECT_EQ(PolynomialRemainder(word ^ 0x5412, 0x537), 0) << "not a BCH(15,5) code word";
            // The top five unmasked bits are the level code and then three mask bits, e.g. level
            // index 2 with mask 5 gives 3 << 3 | 5 = 29.
            EXPECT_EQ((word ^ 0x5412) >> 10, kLevelCodes[level] << 3 | mask);
            if (mask == 0) {
                // Level index 1 has code 0, so with mask 0 all five data bits are zero, the BCH
                // part is zero and the word equals 0x5412 itself.
                EXPECT_EQ(word, kMaskZeroWords[level]);
            }
        }
    }
}

TEST_F(QrSymbolTest, VersionInformationFromVersionSevenOnly)
{
    for (int version = 7; version <= 40; ++version) {
        SCOPED_TRACE(version);
        Encode(CQrSymbolEncoder::LevelL, version, -1, "VERSION");
        const int word = VersionBlock(true);
        EXPECT_EQ(VersionBlock(false), word);
        // The top six bits of the 18-bit word carry the version; the lower twelve are its BCH
        // remainder.
        EXPECT_EQ(word >> 12, version);
        EXPECT_EQ(PolynomialRemainder(word, 0x1F25), 0) << "not a BCH(18,6) code word";
        if (version == 7) {
            EXPECT_EQ(word, 0x07C94);
        }
        if (version == 40) {
            EXPECT_EQ(word, 0x28C69);
        }
    }

    // Where version 7 has its version blocks, version 6 has data: a different mask changes them.
    auto blocksUnderMasks = [this](int version) {
        Encode(CQrSymbolEncoder::LevelL, version, 0, "VERSION");
        const int first = VersionBlock(true) | VersionBlock(false) << 18;
        int changes = 0;
        for (int mask = 1; mask < 8; ++mask) {
            Encode(CQrSymbolEncoder::LevelL, version, mask, "VERSION");
            // Counts the masks whose reading differs from mask 0's: in version 7 these areas are
            // version blocks that no mask touches, giving 0, while in version 6 they hold data
            // that each other mask changes, giving 7.
            changes += (VersionBlock(true) | VersionBlock(false) << 18) != first;
        }
        return changes;
    };
    EXPECT_EQ(blocksUnderMasks(7), 0);
    EXPECT_EQ(blocksUnderMasks(6), 7);
}

// One mask-choice scenario; name becomes the test name suffix.
struct MaskCase {
    const char* name;
    std::string text;
    int level;
};

class QrMaskChoiceTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(QrMaskChoiceTest, AutomaticMaskHasLowestPenaltyAndLowestNumberOnTies)
{
    const MaskCase& c = GetParam();
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    auto forced = std::make_unique<CQrSymbolEncoder>();
    // Same arguments as the forced encodings below except the mask, which is left to the encoder.
    ASSERT_TRUE(encoder->Encode(c.level, 0, 1, -1, c.text.data(), static_cast<int>(c.text.size())));
    int best = -1;
    int bestPenalty = 0;
    for (int mask = 0; mask < 8; ++mask) {
        ASSERT_TRUE(forced->Encode(c.level, 0, 1, mask, c.text.data(), static_cast<int>(c.text.size())));
        ASSERT_EQ(forced->Mask(), mask);
        const int penalty = QrTestSupport::ReferencePenalty(*forced);
        // Strict less-than keeps the earliest mask on equal penalties, the tie rule the encoder
        // must follow.
        if (best < 0 || penalty < bestPenalty) {
            best = mask;
            bestPenalty = penalty;
        }
    }
    EXPECT_EQ(encoder->Mask(), best);
    // Re-encodes with the best mask so the whole symbol, not just the mask number, is compared.
    ASSERT_TRUE(forced->Encode(c.level, 0, 1, best, c.text.data(), static_cast<int>(c.text.size())));
    for (int x = 0; x < encoder->SymbolSize(); ++x)
        for (int y = 0; y < encoder->SymbolSize(); ++y)
            ASSERT_EQ(encoder->Module(x, y), forced->Module(x, y)) << x << "," << y;
}

std::string Repeat(const std::string& unit, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

// Cases run from version 1 up to a large symbol; the last repeats a six-character unit 480 times,
// 2880 bytes.
const MaskCase kMaskCases[] = {
    {"Version1", "HELLO WORLD", CQrSymbolEncoder::LevelQ},
    {"Version1Digits", "31415926535897932384", CQrSymbolEncoder::LevelH},
    {"DeviceLink", "http://app.example.net/client/goappurl.php?g_f=136065&q.php?s=k3Xa9_bQ0-ZrT7mWc4Ld2PfYe8Hn1UsJv6Gi5Ko0Rq",
     CQrSymbolEncoder::LevelQ},
    {"TwoWordRows", Repeat("two words per row; ", 16), CQrSymbolEncoder::LevelM},
    {"ThreeWordRows", Repeat("three words per row and column. ", 60), CQrSymbolEncoder::LevelL},
    {"Version40", Repeat("forty ", 480), CQrSymbolEncoder::LevelL},
};

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, QrMaskChoiceTest, ::testing::ValuesIn(kMaskCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(QrMaskTieTest, EqualLowestPenaltiesGoToTheLowerMask)
{
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    auto forced = std::make_unique<CQrSymbolEncoder>();
    int ties = 0;
    // Tries up to 3000 texts and stops after three ties are found.
    for (int i = 0; i < 3000 && ties < 3; ++i) {
        const std::string text = "TIE" + std::to_string(i);
        int penalties[8];
        for (int mask = 0; mask < 8; ++mask) {
            ASSERT_TRUE(forced->Encode(0, 1, 0, mask, text.data(), 0));
            penalties[mask] = QrTestSupport::ReferencePenalty(*forced);
        }
        // Strict less-than leaves lowest on the first mask that reaches the minimum.
        int lowest = 0;
        for (int mask = 1; mask < 8; ++mask)
            if (penalties[mask] < penalties[lowest])
                lowest = mask;
        bool tied = false;
        // A tie exists when any later mask has that same minimum penalty.
        for (int mask = lowest + 1; mask < 8; ++mask)
            tied = tied || penalties[mask] == penalties[lowest];
        if (!tied)
            continue;
        ++ties;
        ASSERT_TRUE(encoder->Encode(0, 1, 0, -1, text.data(), 0));
        EXPECT_EQ(encoder->Mask(), lowest) << text;
    }
    // Fails when no tie was found, since the tie rule would then go unchecked.
    EXPECT_GT(ties, 0) << "no text with two equal lowest penalties was found";
}

}  // namespace

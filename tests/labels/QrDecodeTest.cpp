// Symbols read back by an independent reader (zbarimg of zbar-tools).
#include "QrTestSupport.h"

#include "labels/QrSymbolEncoder.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Deterministic text of one class: "digits", "alnum", "bytes" (lower case, punctuation and high
// bytes that never start a Shift JIS pair) or "kanji" (Shift JIS pairs).
std::string MakeText(const std::string& kind, int length, uint32_t seed)
{
    // Same kind, length and seed always give the same text. next returns the state shifted right
    // by 8, which drops the generator's low bits. Kanji pairs add 2 bytes per step, so an odd
    // length ends one byte longer. Any kind other than the first three falls into the Kanji
    // branch.
    static const char kAlnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    static const char kBytes[] = "abcdefghijklmnopqrstuvwxyz!\"#&'()<=>?@[]^_`{|}~\xa0\xb5\xc3\xdf\x7f";
    static const uint8_t kKanji[][2] = {{0x93, 0xFA}, {0x96, 0x7B}, {0x8C, 0xEA}, {0x8A, 0xBF},
                                        {0x8E, 0x9A}, {0xE0, 0x40}, {0xEA, 0xA4}, {0x88, 0x9F}};
    std::string text;
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    while (static_cast<int>(text.size()) < length) {
        if (kind == "digits") {
            text += static_cast<char>('0' + next() % 10);
        } else if (kind == "alnum") {
            text += kAlnum[next() % 45];
        } else if (kind == "bytes") {
            // sizeof minus 1 leaves out the array's terminating NUL.
            text += kBytes[next() % (sizeof kBytes - 1)];
        } else {
            const uint8_t* pair = kKanji[next() % 8];
            text += static_cast<char>(pair[0]);
            text += static_cast<char>(pair[1]);
        }
    }
    return text;
}

struct DecodeCase {
    const char* name;
    std::string text;
    int level;
    // The test fails if the encoder picks any other version, so this also checks version
    // selection.
    int version;  // expected smallest version
};

class QrDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(QrDecodeTest, ReaderReturnsTheText)
{
    const DecodeCase& c = GetParam();
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    ASSERT_TRUE(encoder->Encode(c.level, 0, 1, -1, c.text.data(), static_cast<int>(c.text.size())));
    EXPECT_EQ(encoder->Version(), c.version);
    const auto decoded = QrTestSupport::DecodeWithZbar(*encoder, QrTestSupport::MakeScratchDirectory() + "/symbol.png");
    ASSERT_TRUE(decoded.has_value()) << "zbarimg found no symbol";
    EXPECT_EQ(*decoded, c.text);
}

constexpr int L = CQrSymbolEncoder::LevelL;
constexpr int M = CQrSymbolEncoder::LevelM;
constexpr int Q = CQrSymbolEncoder::LevelQ;
constexpr int H = CQrSymbolEncoder::LevelH;

// The longest texts are the standard's capacities of version 40 (Table 7).
const DecodeCase kDecodeCases[] = {
    {"ElevenCapitals", "HELLO WORLD", Q, 1},
    {"DeviceLink",
     "http://app.example.net/client/goappurl.php?g_f=136065&q.php?s=" + MakeText("alnum", 30, 1) +
         MakeText("bytes", 28, 2),
     Q, 9},
    {"MixedModes", "abc123DEF" + MakeText("digits", 40, 3) + "xyz" + MakeText("alnum", 20, 4) + "\x93\xfa\x96\x7b",
     M, 4},
    {"ByteLastLeadByte", "price 100\x81", H, 2},
    {"ZeroBytes", std::string("zero\0inside\0", 12), L, 1},
    {"DigitsGroup1", MakeText("digits", 200, 5), H, 8},
    {"AlnumGroup2", MakeText("alnum", 700, 6), M, 17},
    {"BytesGroup2", MakeText("bytes", 700, 7), Q, 25},
    {"KanjiGroup2", MakeText("kanji", 400, 8), L, 12},
    {"BytesGroup3", MakeText("bytes", 1800, 9), L, 31},
    {"DigitsGroup3", MakeText("digits", 4000, 10), M, 34},
    {"LongestDigitsL", MakeText("digits", 7089, 11), L, 40},
    {"LongestAlnumM", MakeText("alnum", 3391, 12), M, 40},
    {"LongestBytesQ", MakeText("bytes", 1663, 13), Q, 40},
    {"LongestKanjiH", MakeText("kanji", 784 * 2, 14), H, 40},
    {"LongestBytesH", MakeText("bytes", 1273, 15), H, 40},
};

// Each instance is named after its case name, so names must be unique and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, QrDecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// One character past each largest-version capacity must fail. The Kanji length is in bytes: 785
// pairs.
TEST(QrCapacityTest, OneMoreCharacterThanTheLongestFails)
{
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    const struct {
        const char* kind;
        int length;
        int level;
    } kOverfull[] = {{"digits", 7090, L}, {"alnum", 3392, M}, {"bytes", 1664, Q}, {"kanji", 785 * 2, H}};
    for (const auto& c : kOverfull) {
        const std::string text = MakeText(c.kind, c.length, 20);
        EXPECT_FALSE(encoder->Encode(c.level, 0, 1, -1, text.data(), static_cast<int>(text.size()))) << c.kind;
    }
}

// Every version at every level, filled with as many bytes as it holds: checks the block structure,
// alignment patterns, version information and data placement of each one.
class QrEveryVersionTest : public ::testing::TestWithParam<int> {};

// Grows one text a byte at a time across all versions, keeping at each version the longest text
// that still fits, then re-encodes it and reads it back. text carries over, so each version starts
// from the previous fullest text. If one added byte ever skipped a version, longest would stay
// empty and the ASSERT below would stop the test.
TEST_P(QrEveryVersionTest, FullestSymbolOfEachVersionDecodes)
{
    const int level = GetParam();
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    std::string text;
    for (int version = 1; version <= 40; ++version) {
        SCOPED_TRACE(version);
        // grow the text until it needs the next version; keep the longest that stays in this one
        std::string longest;
        for (;;) {
            const std::string candidate = text + MakeText("bytes", 1, static_cast<uint32_t>(text.size()));
            if (!encoder->Encode(level, 0, 1, -1, candidate.data(), static_cast<int>(candidate.size()))) {
                ASSERT_EQ(version, 40) << "only the largest version may run out of room";
                break;
            }
            if (encoder->Version() > version)
                break;
            text = candidate;
            longest = candidate;
        }
        ASSERT_FALSE(longest.empty());
        ASSERT_TRUE(encoder->Encode(level, 0, 1, -1, longest.data(), static_cast<int>(longest.size())));
        ASSERT_EQ(encoder->Version(), version);
        const auto decoded = QrTestSupport::DecodeWithZbar(*encoder, dir + "/v" + std::to_string(version) + ".png");
        ASSERT_TRUE(decoded.has_value()) << "zbarimg found no symbol";
        EXPECT_EQ(*decoded, longest);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, QrEveryVersionTest, ::testing::Values(L, M, Q, H),
                         [](const auto& level) { return std::string(1, "LMQH"[level.param]); });

class QrForcedMaskTest : public ::testing::TestWithParam<int> {};

TEST_P(QrForcedMaskTest, EveryMaskDecodes)
{
    const int mask = GetParam();
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    const std::string text = MakeText("bytes", 120, 30 + static_cast<uint32_t>(mask));
    ASSERT_TRUE(encoder->Encode(Q, 0, 1, mask, text.data(), static_cast<int>(text.size())));
    // The forced mask must be reported back unchanged, as well as decoding.
    EXPECT_EQ(encoder->Mask(), mask);
    const auto decoded = QrTestSupport::DecodeWithZbar(*encoder, dir + "/symbol.png");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, text);
}

INSTANTIATE_TEST_SUITE_P(Masks, QrForcedMaskTest, ::testing::Range(0, 8));

// Returns an empty string if iconv cannot open the conversion or meets an invalid sequence. Four
// bytes of room per input byte are reserved, and the result is cut to what was written.
std::string ShiftJisToUtf8(const std::string& text)
{
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

// The encoder must put all ten bytes in a single Kanji segment. The expected text comes from
// iconv, so a missing conversion fails the test rather than comparing with an empty string.
TEST(QrKanjiTextTest, ReaderConvertsShiftJisToUtf8)
{
    // zbarimg without its binary option prints Kanji-mode data converted to UTF-8.
    const std::string dir = QrTestSupport::MakeScratchDirectory();
    const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea\x8a\xbf\x8e\x9a";
    auto encoder = std::make_unique<CQrSymbolEncoder>();
    ASSERT_TRUE(encoder->Encode(M, 0, 1, -1, sjis.data(), static_cast<int>(sjis.size())));
    ASSERT_EQ(encoder->SegmentCount(), 1);
    EXPECT_EQ(encoder->SegmentModeAt(0), CQrSymbolEncoder::ModeKanji);
    const auto decoded = QrTestSupport::DecodeWithZbar(*encoder, dir + "/kanji.png", true);
    ASSERT_TRUE(decoded.has_value());
    const std::string expected = ShiftJisToUtf8(sjis);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(*decoded, expected);
    EXPECT_EQ(*decoded, "日本語漢字");
}

}  // namespace

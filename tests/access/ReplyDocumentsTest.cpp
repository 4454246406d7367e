// Reading the cameras' reply documents and reply codes.

#include "access/ReplyDocuments.h"
#include "platform/DocumentBounds.h"

#include <gtest/gtest.h>

#include <set>

namespace vx::access {
namespace {

// The low bits give the command number, and bit 31 marks it refused by negating the number:
// 0x80000000|325 gives -325. Bits 24–30 alone, as in 0x7F000000|822, leave the command unrefused.
TEST(ReplyCodeTest, LowBitsNameTheCommandAndBit31RefusesIt)
{
    const struct {
        uint32_t code;
        int command;
        bool refused;
    } cases[] = {{325, 325, false}, {0x80000000u | 325, -325, true}, {0x7F000000u | 822, 822, false},
                 {0xFF000000u | 1012, -1012, true}, {0, 0, false}};
    for (const auto& c : cases) {
        const ReplyCommand r = SplitReplyCode(static_cast<int32_t>(c.code));
        EXPECT_EQ(r.command, c.command) << c.code;
        EXPECT_EQ(r.refused, c.refused) << c.code;
    }
}

// std::nullopt means the parser must report the attribute as absent.
struct VersionCase {
    const char* text;
    std::optional<std::string> version;
    std::optional<std::string> identify;
};

// A wrong root element, text that is not XML, an unterminated tag, an empty string and a null
// pointer all give neither value.
TEST(ReplyDocumentsTest, VersionReplyGivesWhatTheDocumentHolds)
{
    const VersionCase cases[] = {
        {R"(<RESPONSE_PARAM FileSystemVersion="V5.6.2" FileSystemIdentify="HI3516EV300" />)", "V5.6.2", "HI3516EV300"},
        {R"(<RESPONSE_PARAM FileSystemVersion="V1" />)", "V1", std::nullopt},
        {R"(<RESPONSE_PARAM />)", std::nullopt, std::nullopt},
        {R"(<OTHER FileSystemVersion="V1" />)", std::nullopt, std::nullopt},
        {"not xml at all", std::nullopt, std::nullopt},
        {R"(<RESPONSE_PARAM FileSystemVersion="V1")", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {nullptr, std::nullopt, std::nullopt},
    };
    for (const VersionCase& c : cases) {
        const VersionReply r = ParseVersionReply(c.text);
        EXPECT_EQ(r.version, c.version) << (c.text ? c.text : "(null)");
        EXPECT_EQ(r.identify, c.identify) << (c.text ? c.text : "(null)");
    }
}

TEST(ReplyDocumentsTest, CloudIdAndTitleAreTakenFromTheirElements)
{
    // The ID is read from the ID attribute of a CLOUD child of RESPONSE_PARAM, even after other
    // siblings, and is returned whole, before any cut at the dot.
    EXPECT_EQ(ParseCloudIdReply(R"(<RESPONSE_PARAM><CLOUD ID="ABCD1234.xyz" /></RESPONSE_PARAM>)"), "ABCD1234.xyz");
    EXPECT_EQ(ParseCloudIdReply(R"(<RESPONSE_PARAM><OTHER /><CLOUD ID="X" /></RESPONSE_PARAM>)"), "X");
    // A CLOUD element with no ID, an ID on the root, or CLOUD as the root each give no value.
    EXPECT_EQ(ParseCloudIdReply(R"(<RESPONSE_PARAM><CLOUD /></RESPONSE_PARAM>)"), std::nullopt);
    EXPECT_EQ(ParseCloudIdReply(R"(<RESPONSE_PARAM ID="X" />)"), std::nullopt);
    EXPECT_EQ(ParseCloudIdReply(R"(<CLOUD ID="X" />)"), std::nullopt);

    const char* media = R"(<MediaConfig><Video><Overlay Enable="1"><TimeOverlay PosX="1" />)"
                        R"(<TitleOverlay PosX="2" Title="e5a4a7e997a8" /></Overlay></Video></MediaConfig>)";
    EXPECT_EQ(ParseTitleAttribute(media), "e5a4a7e997a8");
    // Title is read only from TitleOverlay inside Overlay inside Video. Directly under Video, or
    // with no Title attribute, there is no value.
    EXPECT_EQ(ParseTitleAttribute(R"(<MediaConfig><Video><TitleOverlay Title="41" /></Video></MediaConfig>)"),
              std::nullopt);
    EXPECT_EQ(ParseTitleAttribute(R"(<MediaConfig><Video><Overlay><TitleOverlay /></Overlay></Video></MediaConfig>)"),
              std::nullopt);
}

// Replies that would hold the callback thread in the parser are not parsed at all.
TEST(ReplyDocumentsTest, DeepOrOversizedRepliesGiveNoValue)
{
    // Builds `depth` nested empty elements, opened and then closed.
    auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += "<a>";
        for (size_t i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    const std::string deepVersion =
        R"(<RESPONSE_PARAM FileSystemVersion="V1" FileSystemIdentify="X">)" + nested(8000) + "</RESPONSE_PARAM>";
    // The version attributes sit on the root before the deep part, yet nothing is returned: the
    // whole document is refused.
    EXPECT_EQ(ParseVersionReply(deepVersion.c_str()).version, std::nullopt);
    // The Pad attribute alone is MaxVersionReplyBytes long, which pushes the reply over the size
    // limit.
    const std::string paddedVersion =
        R"(<RESPONSE_PARAM FileSystemVersion="V1" Pad=")" + std::string(MaxVersionReplyBytes, 'x') + R"(" />)";
    EXPECT_EQ(ParseVersionReply(paddedVersion.c_str()).version, std::nullopt);
    const std::string deepCloud = R"(<RESPONSE_PARAM><CLOUD ID="X" />)" + nested(vx::platform::MaxDocumentDepth) +
                                  "</RESPONSE_PARAM>";
    EXPECT_EQ(ParseCloudIdReply(deepCloud.c_str()), std::nullopt);
    const std::string deepMedia = R"(<MediaConfig><Video><Overlay><TitleOverlay Title="41" /></Overlay></Video>)" +
                                  nested(6000) + "</MediaConfig>";
    EXPECT_EQ(ParseTitleAttribute(deepMedia.c_str()), std::nullopt);

    // Within the bounds the same documents read as before.
    const std::string shallowCloud = R"(<RESPONSE_PARAM><CLOUD ID="X" />)" +
                                     nested(vx::platform::MaxDocumentDepth - 1) + "</RESPONSE_PARAM>";
    EXPECT_EQ(ParseCloudIdReply(shallowCloud.c_str()), "X");
    // A media reply of over 60000 bytes is still read.
    const std::string largeMedia = R"(<MediaConfig Pad=")" + std::string(60000, 'x') +
                                   R"("><Video><Overlay><TitleOverlay Title="41" /></Overlay></Video></MediaConfig>)";
    EXPECT_EQ(ParseTitleAttribute(largeMedia.c_str()), "41");
}

TEST(ReplyDocumentsTest, CloudIdIsCutAtTheDotAndNeverOverflowsItsField)
{
    const struct {
        std::string id;
        std::string taken;
    } cases[] = {
        {"ABCD1234.xyz", "ABCD1234"},
        {"ABCD1234", "ABCD1234"},
        {std::string(31, 'A'), std::string(31, 'A')},
        {std::string(32, 'A'), ""},
        {"A." + std::string(31, 'x'), ""},       // the part from the dot is 32 long
        {"A." + std::string(30, 'x'), "A"},
        {std::string(32, 'A') + ".x", ""},       // would not fit the 32-byte field
        {".xyz", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloudIdFromReply(c.id), c.taken) << c.id;
}

// Pairs of hex digits become bytes, in either case. A trailing lone digit is dropped, and decoding
// ends at the first non-hex pair or at a 00 byte. Bytes above 0x7F pass through unchanged.
TEST(ReplyDocumentsTest, HexTitleDecodesTwoDigitsPerByte)
{
    const struct {
        std::string hex;
        std::string bytes;
    } cases[] = {
        {"4672", "Fr"},          {"4A4b", "JK"},  {"", ""},        {"466", "F"}, // a lone digit is dropped
        {"46zz47", "F"},         {"460047", "F"}, {"b4f3c3c5", "\xb4\xf3\xc3\xc5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHexTitleBytes(c.hex), c.bytes) << c.hex;
    // GBK bytes of "大门" as the camera sends them.
    EXPECT_EQ(DecodeHexTitle("b4f3c3c5"), u"大门");
}

} // namespace
} // namespace vx::access

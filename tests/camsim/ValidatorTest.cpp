// The camera's document rules at their edges (the SDK tests cover the common documents).

#include "camsim/ConfigValidator.h"
#include "platform/DocumentBounds.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace vx::camsim {
namespace {

std::string nested(size_t depth)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "<a>";
    for (size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

TEST(ConfigValidator, EdgesOfTheRules)
{
    const std::string grid399(399, '0'), grid400(400, '0');
    struct Case {
        const char* what;
        int code;
        std::string text;
        bool accepted;
    } cases[] = {
        {"motion grid of exactly 399", 822, "<MotionDetectAlarm BlockCount=\"1441810\" BlockConfig=\"" + grid399 + "\" />", true},
        {"motion grid of 400", 822, "<MotionDetectAlarm BlockConfig=\"" + grid400 + "\" />", false},
        {"block count 23 columns", 822, "<MotionDetectAlarm BlockCount=\"1507346\" />", false},
        {"time zone 1440", 222, "<TimeConfig TimeMode=\"NTP\" TimeZone=\"1440\" />", true},
        {"time zone 1441", 222, "<TimeConfig TimeMode=\"NTP\" TimeZone=\"1441\" />", false},
        {"clock mode missing", 222, "<TimeConfig TimeZone=\"0\" />", false},
        {"time document zone 4800", 1005, "<REQUEST_PARAM Time=\"20240229 23:59:59\" TimeZone=\"4800\" />", true},
        {"time document in 1969", 1005, "<REQUEST_PARAM Time=\"19691231 23:59:59\" />", false},
        {"time document 24:00", 1005, "<REQUEST_PARAM Time=\"20240101 24:00:00\" />", false},
        {"title in upper case hex", 525, "<Overlay><TitleOverlay Title=\"C4E3\" /></Overlay>", true},
        {"title hiding a zero byte", 525, "<Overlay><TitleOverlay Title=\"4100\" /></Overlay>", false},
        {"title of 256 hex digits", 525, "<Overlay><TitleOverlay Title=\"" + std::string(256, 'a') + "\" /></Overlay>",
         false},
        {"account without password", 223, "<UserConfig><Account Username=\"admin\" Password=\"\" /></UserConfig>", false},
        {"board mode 6", 1200, "<HardwareConfig LightMode=\"6\" />", false},
        {"board without attributes", 1200, "<HardwareConfig />", true},
        {"integer with a sign and spaces", 335, "<P2PConfig Enable=\" 1\" />", false},
        {"code without rules, any document", 224, "<Whatever A=\"1\" />", true},
        {"snapshot quality 19", 526, "<JpegConfig Quality=\"19\" />", false},
        {"nested at the depth limit", 224, nested(vx::platform::MaxDocumentDepth), true},
        {"nested one level deeper", 224, nested(vx::platform::MaxDocumentDepth + 1), false},
        {"nested 5000 deep inside a known root", 335, "<P2PConfig Enable=\"1\">" + nested(5000) + "</P2PConfig>",
         false},
        {"document at the size limit", 224, "<A B=\"" + std::string(MaxConfigDocumentBytes - 10, 'x') + "\" />", true},
        {"document one byte larger", 224, "<A B=\"" + std::string(MaxConfigDocumentBytes - 9, 'x') + "\" />", false},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        const Verdict verdict = ValidateDocument(c.code, c.text, document);
        EXPECT_EQ(verdict.accepted, c.accepted) << c.what << ": " << verdict.reason;
        EXPECT_EQ(verdict.reason.empty(), c.accepted) << c.what;
    }
}

TEST(ConfigValidator, KnownCodes)
{
    for (int code : {325, 335, 1012, 1026, 1096, 1004, 500, 1200, 1201, 555})
        EXPECT_TRUE(IsKnownCode(code)) << code;
    for (int code : {0, 999, 1097, 0xFFFFFF})
        EXPECT_FALSE(IsKnownCode(code)) << code;
}

} // namespace
} // namespace vx::camsim

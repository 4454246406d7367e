// The comparison of a sent configuration document with the camera's read-back.

#include "config/DocumentCompare.h"
#include "config/SectionReadBack.h"
#include "access/ReadBack.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vx::config {
namespace {

// FirstDifference returns no value when every attribute that was sent reads back equal. Otherwise
// it returns a dotted path made of the root, any child element names and the attribute name, or
// "document" when the read-back is empty or has another root.
TEST(DocumentCompareTest, NamesTheFirstAttributeThatReadsBackDifferent)
{
    // Attributes with these names are never compared. In the password case, Password="new" is
    // sent, none is read back, and no difference is expected.
    constexpr std::string_view unread[] = {"Password"};
    struct Case {
        const char* name;
        const char* sent;
        const char* read;
        std::optional<std::string> difference;
    };
    // The path carries no index. A BitRate that differs only in the second EncodeConfig still
    // reads "Encode.EncodeConfig.BitRate", and a missing child makes the path end at that
    // element's name.
    const Case cases[] = {
        {"equal, extra attributes in the read-back are not looked at", R"(<Overlay Enable="1" Transparency="2" />)",
         R"(<Overlay Transparency="2" Enable="1" Extra="x"/>)", std::nullopt},
        {"root attribute normalised", R"(<Overlay Enable="1" Transparency="2" />)",
         R"(<Overlay Enable="1" Transparency="0" />)", "Overlay.Transparency"},
        {"attribute missing", R"(<PRODUCT_NAME Name="A1" />)", R"(<PRODUCT_NAME />)", "PRODUCT_NAME.Name"},
        {"second of two same-named children", R"(<Encode><EncodeConfig Stream="1" BitRate="4096" /><EncodeConfig Stream="2" BitRate="512" /></Encode>)",
         R"(<Encode><EncodeConfig Stream="1" BitRate="4096" /><EncodeConfig Stream="2" BitRate="256" /></Encode>)",
         "Encode.EncodeConfig.BitRate"},
        {"child element missing", R"(<UserConfig><Account Username="admin" /></UserConfig>)", R"(<UserConfig />)",
         "UserConfig.Account"},
        {"password never compared", R"(<UserConfig><Account Username="admin" Password="new" /></UserConfig>)",
         R"(<UserConfig><Account Username="admin" /></UserConfig>)", std::nullopt},
        {"another root", R"(<Overlay Enable="1" />)", R"(<RESPONSE_PARAM Code="525" Result="0" />)", "document"},
        {"no document at all", R"(<Overlay Enable="1" />)", "", "document"},
        {"values compare byte for byte", R"(<FTPList><FTPConfig Index="0" Server="a&amp;b" /></FTPList>)",
         R"(<FTPList><FTPConfig Index="0" Server="a&amp;b" /></FTPList>)", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstDifference(c.sent, c.read, unread), c.difference) << c.name;
}

TEST(DocumentCompareTest, ADocumentNestedTooDeepIsNoReadBack)
{
    std::string deep;
    // Forty nested tags that are never closed give "document", the same answer as an empty or
    // foreign read-back. This call passes no skipped names.
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    EXPECT_EQ(FirstDifference(R"(<a x="1" />)", deep), std::optional<std::string>("document"));
}

// The read code follows the document's root. For 522, a MediaConfig root takes the second read
// code and an Audio root takes the ordinary one, while 525 keeps its ordinary code.
TEST(SectionReadBackTest, TheSecondRootOfACodeHasItsOwnReadCode)
{
    EXPECT_EQ(ReadCodeOf(SectionDocument{522, R"(<MediaConfig><Audio /></MediaConfig>)"}),
              vx::access::SecondReadCodeOf(522));
    EXPECT_EQ(ReadCodeOf(SectionDocument{522, R"(<Audio><Encode EncodeType="G.711" /></Audio>)"}),
              vx::access::ReadCodeOf(522));
    EXPECT_EQ(ReadCodeOf(SectionDocument{525, R"(<Overlay Enable="1" />)"}), vx::access::ReadCodeOf(525));
    EXPECT_EQ(DocumentRoot("<PRODUCT_NAME Name=\"x\"/>"), "PRODUCT_NAME");
}

} // namespace
} // namespace vx::config

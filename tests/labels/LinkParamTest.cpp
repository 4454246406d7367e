// The link parameter and the QR texts built from it.
#include "labels/DeviceQrLinks.h"
#include "labels/LinkParam.h"

#include <gtest/gtest.h>

#include <string>

using namespace vx::labels;

namespace {

bool AllFromAlphabet(const std::string& text)
{
    return text.find_first_not_of(kLinkAlphabet) == std::string::npos;
}

}  // namespace

// Expected values computed independently (python3, math.sin, the same steps written out).
TEST(LinkParam, MatchesHandComputedTable)
{
    struct Case {
        const char* cloudId;
        const char* user;
        const char* password;
        const char* expected;
    } cases[] = {
        {"A", "admin", "", "4b0000hxlCO7HVVRjJ3nkv"},
        {"QV8K2M5T7R", "admin", "739105", "Tp0000hxlCO7HVVRjJauthSeTu7PIdYrZq3vb86DU5BIaPKiRsTp"},
        {"", "", "", "W10000aWaW"},
        {"x\"y", "admin", "p'q", "ui0000hxlCO7HVVRjJj7q5HmXfjXBoKi"},
        // GBK bytes: "密码" and "云"
        {"\xd4\xc6", "admin", "\xc3\xdc\xc2\xeb", "Ft0000hxlCO7HVVRjJSGyWk7fkv3jG9x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeLinkParam(c.cloudId, c.user, c.password), c.expected) << c.cloudId;
}

TEST(LinkParam, KeyIsTruncatedSineInTwosComplement)
{
    // trunc(sin(i * 4.8811213407) * 255): 0, -251, -84, 223, 159, -169, -216, 96
    const unsigned expected[] = {0, 5, 172, 223, 159, 87, 40, 96};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(LinkKeyAt(i), expected[i]) << i;
}

TEST(LinkParam, LengthAndAlphabetForEveryLoginLength)
{
    // Across the old 509/511-byte limits and far beyond: never cut, never out of the alphabet.
    for (size_t length : {0u, 1u, 7u, 300u, 500u, 501u, 502u, 503u, 504u, 505u, 506u, 509u, 510u, 511u, 512u, 1024u,
                          5000u}) {
        std::string cloudId(length, '\0');
        for (size_t i = 0; i < length; ++i)
            cloudId[i] = static_cast<char>(i * 37 + 11);  // every byte value, zeros included
        const std::string param = MakeLinkParam(cloudId, "admin", "pw");
        const size_t n = std::string("admin:pw@").size() + length;
        EXPECT_EQ(param.size(), 6 + 2 * n) << length;
        EXPECT_TRUE(AllFromAlphabet(param)) << length;
    }
}

TEST(LinkParam, EmptyPasswordKeepsColonAndAt)
{
    // "admin:@ID" scrambled, then compared position by position with "admin:x@ID" up to the
    // password: the first 6 bytes ("admin:") scramble alike, the 7th differs ('@' against 'x').
    const std::string empty = MakeLinkParam("ID", "admin", "");
    EXPECT_EQ(empty.size(), 6u + 2u * std::string("admin:@ID").size());
    const std::string withX = MakeLinkParam("ID", "admin", "x");
    EXPECT_EQ(empty.substr(6, 12), withX.substr(6, 12));
    EXPECT_NE(empty.substr(18, 2), withX.substr(18, 2));
}

TEST(LinkParam, QrTextsCarryTheParameter)
{
    const std::string param = MakeLinkParam("QV8K2M5T7R", "admin", "739105");
    EXPECT_EQ(DeviceDialogQrText("QV8K2M5T7R", "739105"),
              std::string("http://") + std::string(kAppDownloadHost) + "/client/goappurl.php?g_f=136065&q.php?s=" + param);
    EXPECT_EQ(LabelQrText("QV8K2M5T7R", "739105"),
              std::string("http://") + std::string(kAppDownloadHost) +
                  "/o/simple.jsp?pkgname=com.quorvel.app.quorvel&g_f=136065&q.php?s=" + param);
}

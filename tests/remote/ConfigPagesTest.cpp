// The pages' documents: what a page reads and the document its set code gets.
#include "sdk/remotecfg/ConfigPages.h"

#include <gtest/gtest.h>

using namespace vx::remotecfg;

namespace {

// Looks up a page by its get code; when no page has that code, the lookup is recorded as a test
// failure.
const ConfigPage& page(int getCode)
{
    const ConfigPage* found = PageOfGetCode(getCode);
    EXPECT_NE(found, nullptr);
    return *found;
}

// A MediaConfig reply as the camera sends it. The overlay's Title attribute holds hex text, which
// the overlay page reads as the two bytes checked below.
const std::string Media =
    "<MediaConfig><Video><Overlay Enable=\"1\" Transparency=\"2\"><TimeOverlay PosX=\"1\" PosY=\"0\" "
    "Format=\"yyyy-mm-dd hh:mm:ss\" WeekDisplayEn=\"0\" /><TitleOverlay PosX=\"0\" PosY=\"1\" Title=\"d5fd\" />"
    "</Overlay></Video></MediaConfig>";

// A well-formed LANConfig with `depth` elements nested inside it.
std::string nested(int depth)
{
    // Every `<a>` is closed in reverse order, so the text stays well-formed XML. With a depth of
    // 40, the only thing wrong with it is how deep it goes.
    std::string text = "<LANConfig IPAddress=\"1.2.3.4\">";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</LANConfig>";
}

} // namespace

// Page 500 reads one value, the title. Building with "A\"<" writes the title back as hex: 'A' is
// 41, '"' is 22 and '<' is 3c. Markup characters therefore never reach the attribute as they are.
// The sent text is only the Overlay element, with every other attribute copied from the reply.
TEST(ConfigPages, TheOverlayPageSendsOnlyTheOverlayWithEveryOtherValueAsRead)
{
    std::vector<std::string> values;
    ASSERT_TRUE(ReadPageValues(page(500), Media, values));
    EXPECT_EQ(values, std::vector<std::string>{"\xd5\xfd"}); // the title decoded from hex
    std::string sent;
    ASSERT_TRUE(BuildPageDocument(page(500), Media, {"A\"<"}, sent));
    EXPECT_EQ(sent, "<Overlay Enable=\"1\" Transparency=\"2\"><TimeOverlay PosX=\"1\" PosY=\"0\" "
                    "Format=\"yyyy-mm-dd hh:mm:ss\" WeekDisplayEn=\"0\" /><TitleOverlay PosX=\"0\" PosY=\"1\" "
                    "Title=\"41223c\" /></Overlay>");
}

TEST(ConfigPages, ReadOnlyFieldsAreNeverWrittenAndForeignDocumentsAreRefused)
{
    const std::string lan = "<LANConfig IPAddress=\"192.168.1.10\" Netmask=\"255.255.255.0\" Gateway=\"192.168.1.1\" DHCP=\"0\" />";
    std::string sent;
    // The three values fill IPAddress, Netmask and Gateway in that order. DHCP has no value and is
    // copied from the reply as read.
    ASSERT_TRUE(BuildPageDocument(page(300), lan, {"192.168.1.20", "255.255.0.0", "192.168.1.1"}, sent));
    EXPECT_EQ(sent, "<LANConfig IPAddress=\"192.168.1.20\" Netmask=\"255.255.0.0\" Gateway=\"192.168.1.1\" DHCP=\"0\" />");

    const std::string info = "<DeviceInfo SerialNumber=\"A\" />";
    std::vector<std::string> values;
    // Page 201 reads its document but refuses to build, which the test takes as the page having no
    // set document.
    EXPECT_TRUE(ReadPageValues(page(201), info, values));
    EXPECT_FALSE(BuildPageDocument(page(201), info, values, sent)) << "the device page cannot be written";

    struct Case {
        const char* what;
        std::string text;
    };
    // Each case fails for a different reason: wrong root element, truncated markup, no text, too
    // much nesting, or a refusal reply instead of the page's document. Reading and building must
    // both refuse each one.
    const Case foreign[] = {
        {"another root", "<MiscConfig Language=\"zh_cn\" />"},
        {"not XML", "<LANConfig IPAddress="},
        {"empty", ""},
        {"nested too deep", nested(40)},
        {"a refusal reply", "<RESPONSE_PARAM Code=\"300\" Result=\"-1\" />"},
    };
    for (const Case& c : foreign) {
        EXPECT_FALSE(ReadPageValues(page(300), c.text, values)) << c.what;
        EXPECT_FALSE(BuildPageDocument(page(300), c.text, {"1.2.3.4", "255.0.0.0", "1.2.3.1"}, sent)) << c.what;
    }
    // The LAN page has three writable fields, so a single value is refused even with a valid
    // document.
    EXPECT_FALSE(BuildPageDocument(page(300), lan, {"1.2.3.4"}, sent)) << "one value per field";
}

TEST(ConfigPages, EveryPageIsFoundByItsCodesAndRefusalsGiveTheirReason)
{
    // Each page must be found again through its own get code. It must also be found through its
    // set code when that code is non-zero, and a zero set code matches no page.
    for (const ConfigPage& p : ConfigPages()) {
        EXPECT_EQ(PageOfGetCode(p.getCode), &p);
        if (p.setCode) {
            EXPECT_EQ(PageOfSetCode(p.setCode), &p);
        }
    }
    EXPECT_EQ(PageOfSetCode(0), nullptr);
    // The reason is taken from the Reason attribute of a RESPONSE_PARAM reply. Text that is not
    // such a reply gives an empty string.
    EXPECT_EQ(RefusalReason("<RESPONSE_PARAM Code=\"525\" Result=\"-1\" Reason=\"bad Title\" />"), "bad Title");
    EXPECT_EQ(RefusalReason("garbage"), "");
}

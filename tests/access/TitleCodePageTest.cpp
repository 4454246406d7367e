// A camera's OSD title under another system code page: this program runs with code page 1252,
// and the title's bytes are still read as code page 936, which the title encoding names.

#include "access/ReplyDocuments.h"
#include "access/RowUpdatePoster.h"
#include "platform/CodePage.h"
#include "support/AccessFixture.h"

#include <cstdlib>

namespace vx::access {
namespace {

// The code page is read at the first conversion, once per process: set before main.
const bool kCodePage1252 = setenv("VEXMUND_CODEPAGE", "1252", 1) == 0;

class TitleCodePageTest : public vx::test::AccessFixture {};

TEST_F(TitleCodePageTest, TheMediaReplyTitleIsReadAsGbkUnderAnotherCodePage)
{
    // The setting took effect: the system's own texts are code page 1252 here.
    ASSERT_TRUE(kCodePage1252);
    ASSERT_EQ(vx::platform::AnsiCodePage(), 1252u);
    ASSERT_EQ(vx::platform::AnsiToWide("\xb4\xf3"), u"\u00b4\u00f3");

    EXPECT_EQ(DecodeHexTitle("b4f3c3c5"), u"大门");
    DevicePtr d = device(11);
    access->working().append(d);
    reply(11, 500, R"(<MediaConfig><Video><Overlay><TitleOverlay Title="b4f3c3c5" /></Overlay></Video></MediaConfig>)");
    EXPECT_EQ(shownText(d, OsdTitleColumn), QStringLiteral("大门"));
}

} // namespace
} // namespace vx::access

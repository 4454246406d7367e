/*
 * Checks the text conversions between UTF-8, the ANSI code page and UTF-16, the helpers that copy
 * text into and out of fixed-size char fields, and the mapping from a POSIX locale name to a
 * Windows language id.
 */
#include "platform/CodePage.h"
#include "platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vx::platform;

TEST(CodePage, ChineseTextRoundTripsThroughGbk)
{
    // One string drives all four conversions, so each round trip through ANSI or UTF-16 must land
    // back on the same text.
    const std::string utf8 = "设备搜索 IPC-01";
    const std::string gbk = Utf8ToAnsi(utf8);
    EXPECT_EQ(gbk, "\xC9\xE8\xB1\xB8\xCB\xD1\xCB\xF7 IPC-01");
    EXPECT_EQ(AnsiToUtf8(gbk), utf8);
    EXPECT_EQ(AnsiToWide(gbk), u"设备搜索 IPC-01");
    EXPECT_EQ(WideToAnsi(u"设备搜索 IPC-01"), gbk);
}

TEST(CodePage, BadBytesAreReplacedNotFatal)
{
    EXPECT_EQ(AnsiToWide("a\x81"), u"a\uFFFD");      // a lone lead byte at the end
    EXPECT_EQ(WideToAnsi(u"a\u0E01b"), "a?b");       // Thai has no GBK form
}

TEST(CodePage, FieldCopiesCutAtSizeMinusOneAndZeroFill)
{
    char field[8];
    std::memset(field, 'x', sizeof field);
    // The field is pre-filled with 'x', so the zero fill after "abc" shows that every unused byte
    // is cleared.
    CopyToField(field, "abc");
    EXPECT_EQ(std::string(field, 8), std::string("abc\0\0\0\0\0", 8));
    // In 8 bytes at most 7 hold text: "0123456789" keeps "0123456" and byte 7 is the terminator.
    CopyToField(field, "0123456789");
    EXPECT_EQ(std::string(field, 8), std::string("0123456\0", 8));
    EXPECT_EQ(FieldText(field), "0123456");
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(FieldText(full), "abcd"); // never reads past the field
}

TEST(SystemLanguage, LocalesMapToWindowsLanguageIds)
{
    struct Case {
        const char* locale;
        uint16_t id;
    } cases[] = {{"zh_CN.UTF-8", 2052}, {"zh_TW", 1028}, {"zh_HK.Big5", 3076}, {"en_US.UTF-8", 1033},
                 {"C", 1033}, {"zh_SG.UTF-8", 4100}};
    // The plain "C" locale falls back to the same id as en_US.
    for (const Case& c : cases)
        EXPECT_EQ(LanguageIdForLocale(c.locale), c.id) << c.locale;
}

// The text form of the documents: the cut to a section's buffer, and the SMTP document that
// overflows its 4096 bytes.

#include "config/CompactXml.h"
#include "config/ConfigSections.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vx::config {
namespace {

struct CutCase {
    const char* name;
    std::string text;
    size_t bufferSize;
    std::string expected;
};

TEST(CutToBufferTest, KeepsAtMostSizeMinusOneWholeBytes)
{
    const CutCase cases[] = {
        {"fits", "<A />", 6, "<A />"},
        {"cutAtSizeMinusOne", "<A B=\"123456\" />", 8, "<A B=\"1"},
        {"insideAnEntity", "<A B=\"x&amp;y\" />", 10, "<A B=\"x"},
        {"rightAfterAnEntity", "<A B=\"x&amp;y\" />", 13, "<A B=\"x&amp;"},
        {"insideADoubleByteCharacter", "<A B=\"x\xc4\xe3y\" />", 9, "<A B=\"x"},
        {"afterADoubleByteCharacter", "<A B=\"x\xc4\xe3y\" />", 10, "<A B=\"x\xc4\xe3"},
        {"trailByteInAsciiRange", "<A B=\"\x81\x40\x81\x40\" />", 10, "<A B=\"\x81\x40"},
        {"zeroBuffer", "<A />", 0, ""},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(CutToBuffer(c.text, c.bufferSize), c.expected) << c.name;
}

TEST(CutToBufferTest, SmtpWithFullTextsIsCutAt4095Bytes)
{
    vx::settings::ConfigSettings block{};
    const std::string full(255, 'm');
    for (char* field : {block.mail.ServerIP, block.mail.Username, block.mail.Password, block.mail.FromEmail})
        vx::platform::CopyToField(field, 256, full);
    for (auto& recipient : block.mail.recipients)
        for (char* field : {recipient.ToEmail, recipient.CcEmail, recipient.Subject})
            vx::platform::CopyToField(field, 256, full);
    const ConfigSection& smtp = SectionOf(ReplyFlag::Smtp);
    // Escapes early in the document push the end past the buffer; the cut falls in plain text.
    vx::platform::CopyToField(block.mail.recipients[0].ToEmail, std::string(255, '<'));
    const std::string printed = BuildSection(block, smtp).front().text;
    ASSERT_GT(printed.size(), 4095u);
    const std::string sent = CutToBuffer(printed, smtp.bufferSize);
    EXPECT_EQ(sent.size(), 4095u);
    EXPECT_EQ(sent, printed.substr(0, 4095));
}

} // namespace
} // namespace vx::config

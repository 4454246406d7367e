// Every section's documents, byte for byte, for a filled settings block and for the edge
// cases of the documents: one table, one row per case.

#include "FilledSettings.h"
#include "access/ReplyDocuments.h"
#include "config/ConfigSections.h"
#include "config/SectionDocuments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace vx::config {
namespace {

using vx::settings::ConfigSettings;

// One row of the table: a section, an optional change to the filled block, and the exact text
// expected. Every row shares the block from FilledSettings, so each expected string also depends
// on that block's values.
struct DocumentCase {
    const char* name;
    ReplyFlag section;
    std::function<void(ConfigSettings&)> change; // applied to the filled block; may be empty
    std::string expected;                        // "code:text" per document, one per line
};

// gtest prints parameters through PrintTo. Printing only the name keeps failure messages short
// instead of dumping the callback and the long expected text.
void PrintTo(const DocumentCase& c, std::ostream* out)
{
    *out << c.name;
}

// Writes each document as code, colon, text and newline, in the order BuildSection returns them. A
// section with no documents becomes "", and one with two documents becomes two lines, so the
// comparison checks count and order as well as bytes.
std::string Joined(const SectionDocuments& documents)
{
    std::string text;
    for (const SectionDocument& document : documents)
        text += std::to_string(document.code) + ":" + document.text + "\n";
    return text;
}

// 1 + 10 + 1 + 387 = 399 characters, with '1' at positions 0 and 11 and '0' elsewhere. Both motion
// rows expect this same text, so switching the grid size changes BlockCount but not BlockConfig.
const std::string kBlockConfig = "1" + std::string(10, '0') + "1" + std::string(387, '0');

std::vector<DocumentCase> Cases()
{
    // A change callback edits only what its row is about, leaving the rest of the filled block as
    // it is. Every flag in ConfigSections needs at least one row, or EverySectionHasARow fails.
    // The Volume rows show one section giving two, one or zero documents, and the manual Clock row
    // gives two.
    return {
        {"Ethernet", ReplyFlag::Ethernet, {},
         "325:<LANConfig IPAddress=\"192.168.1.200\" Netmask=\"255.255.255.0\" Gateway=\"192.168.1.1\" "
         "DNS1=\"8.8.8.8\" DNS2=\"\" AllNetConnectEnable=\"1\" DHCP=\"0\" MTU=\"1500\" />\n"},
        {"CloudPlatform", ReplyFlag::CloudPlatform, {}, "335:<P2PConfig Enable=\"1\" />\n"},
        {"FtpBlankEntriesQuotesAndEscapes", ReplyFlag::Ftp, {},
         "421:<FTPList><FTPConfig Index=\"0\" ServerIP=\"10.0.0.5\" ServerPort=\"21\" Username='o&quot;brien' "
         "Password=\"a&amp;b&lt;c&gt;\" FilePath=\"/alarm\" /><FTPConfig Index=\"1\" ServerIP=\"\" "
         "ServerPort=\"0\" Username=\"\" Password=\"\" FilePath=\"\" /><FTPConfig Index=\"2\" "
         "ServerIP=\"ftp.example\" ServerPort=\"0\" Username=\"u\" Password=\"p\" FilePath=\"/cfg\" />"
         "<FTPConfig Index=\"3\" ServerIP=\"\" ServerPort=\"2121\" Username=\"x&apos;y\" Password=\"\" "
         "FilePath=\"\" /></FTPList>\n"},
        {"SmtpWithoutConfirmationGbkSubject", ReplyFlag::Smtp, {},
         "422:<SMTPList ServerIP=\"smtp.example\" ServerPort=\"465\" Auth=\"1\" Username=\"mailer\" "
         "Password=\"secret\" FromEmail=\"cam@example\"><SMTPConfig Index=\"0\" ToEmail=\"a@x\" CcEmail=\"\" "
         "Subject=\"\xb8\xe6\xbe\xaf\" /><SMTPConfig Index=\"1\" ToEmail=\"\" CcEmail=\"\" Subject=\"\" />"
         "<SMTPConfig Index=\"2\" ToEmail=\"\" CcEmail=\"\" Subject=\"\" /></SMTPList>\n"},
        {"StreamingOutOfRangePortSent", ReplyFlag::Streaming, {},
         "620:<MediaStreamConfig><StreamAccess Auth=\"1\" VideoPort=\"999\" RTPOverRTSP=\"1\" PTZPort=\"801\" "
         "WEBPort=\"80\" RTPPacketSize=\"1400\" /></MediaStreamConfig>\n"},
        {"PlatformAccess", ReplyFlag::PlatformAccess, {},
         "670:<PlatformConfig><ParnixConfig Enable=\"1\" Server=\"plat.example\" Port=\"7000\" Username=\"pu\" "
         "Password=\"pp\" /></PlatformConfig>\n"},
        {"Pptp", ReplyFlag::Pptp, {},
         "334:<PPTPConfig Enable=\"1\" Server=\"vpn.example\" Username=\"vu\" Password=\"vp\" MTU=\"1460\" "
         "MPPE=\"1\" />\n"},
        {"Gb28181WithoutConfirmation", ReplyFlag::Gb28181, {},
         "336:<GB28181 Enable=\"1\" DevPort=\"5060\" ServerID=\"34020000002000000001\" ServerName=\"3402000000\" "
         "ServerIP=\"192.168.1.10\" ServerPort=\"5061\" DevName=\"34020000001320000001\" DevID=\"dev\" "
         "Passwd=\"12345678\" Expires=\"3600\" KeepAlive=\"60\" KeepAliveNum=\"3\" StreamIdx=\"1\" "
         "AlarmID=\"34020000001340000001\" />\n"},
        {"VideoCapture", ReplyFlag::VideoCapture, {},
         "524:<Video><Capture Brightness=\"4\" Contrast=\"7\" Saturation=\"5\" Sharpness=\"6\" DayNight=\"10\" "
         "BackLight=\"8\" Switch2A=\"11\" BinningSkip=\"12\" TVSystem=\"9\" HFlip=\"13\" VFlip=\"14\" "
         "PreventOverexposure=\"15\" IrcutDelayValue=\"25\" Rotation=\"90\" IrcutMode=\"1\" IrcutLuma=\"26\" "
         "soft_pr_luma_day_to_night=\"27\" SoftPhotoresistanceSensitivity=\"28\" "
         "IrcutNightStartTime=\"18:30:00\" IrcutNightEndTime=\"06:05:09\" IrcutKeepColor=\"2\" "
         "IrcutSensitivity=\"3\" /><AdvacedMediaConfig><AEConfig AEStep=\"16\" AETolerance=\"17\" />"
         "<ExposureConfig ExposureMode=\"18\" SemiautoMode=\"30\" ExposureTime=\"29\" DaySystemGain=\"31\" "
         "NightSystemGain=\"32\" /><AWBConfig AWBMode=\"19\" /><DRCConfig Mode=\"20\" StrenthTarget=\"38\" "
         "DRCStartTime=\"01:02:03\" DRCEndTime=\"23:59:59\" /><DenoiseConfig DenoiseMode=\"21\" "
         "DenoiseDayStrenth=\"33\" DenoiseNightStrenth=\"34\" /><ColorStyle ColorStyleMode=\"22\" />"
         "<LDCConfig enable=\"23\" centorX=\"35\" centorY=\"36\" ratio=\"37\" /><StarlightConfig enable=\"24\" />"
         "<DefogConfig DefogMode=\"39\" DefogValue=\"-40\" /></AdvacedMediaConfig></Video>\n"},
        {"TimeAndTitleHiddenTimeHexTitle", ReplyFlag::TimeAndTitle, {},
         "525:<Overlay Enable=\"1\" Transparency=\"3\"><TimeOverlay PosX=\"2\" PosY=\"2\" "
         "Format=\"hh:mm:ss mm-dd-yyyy\" WeekDisplayEn=\"1\" /><TitleOverlay PosX=\"1\" PosY=\"1\" "
         "Title=\"4142c4e3\" /></Overlay>\n"},
        {"TimeAndTitleUnknownIndices", ReplyFlag::TimeAndTitle,
         [](ConfigSettings& b) {
             // Time position 2 prints PosX 1 PosY 0. The out-of-list title position 9 prints PosX
             // 2 PosY 2, and the unknown time format 8 prints an empty Format.
             b.overlay.timePosition = 2;
             b.overlay.timeFormat = 8;
             b.overlay.titlePosition = 9;
             // An empty title encodes to an empty hex string, so Title is printed empty rather
             // than left out.
             vx::platform::CopyToField(b.overlay.Title, "");
         },
         "525:<Overlay Enable=\"1\" Transparency=\"3\"><TimeOverlay PosX=\"1\" PosY=\"0\" Format=\"\" "
         "WeekDisplayEn=\"1\" /><TitleOverlay PosX=\"2\" PosY=\"2\" Title=\"\" /></Overlay>\n"},
        {"VideoEncodingFallbackResolutionsAndFrameRate", ReplyFlag::VideoEncoding, {},
         "523:<Encode><EncodeConfig Stream=\"1\" EncodeFormat=\"H265\" Resolution=\"720P\" BitRateControl=\"VBR\" "
         "Initquant=\"50\" BitRate=\"4096\" FrameRate=\"20\" /><EncodeConfig Stream=\"2\" EncodeFormat=\"H264\" "
         "Resolution=\"D1\" BitRateControl=\"CBR\" Initquant=\"2\" BitRate=\"512\" FrameRate=\"15\" />"
         "<AdvanceEncodeConfig EncodeProfile=\"1\" WDRMode=\"2\" WDRStartTime=\"06:30:00\" "
         "WDREndTime=\"18:00:05\" DisablePrivateData=\"1\" H265plus=\"1\" H265subplus=\"0\" /></Encode>\n"},
        {"VideoEncodingTableEnds", ReplyFlag::VideoEncoding,
         [](ConfigSettings& b) {
             // Values at the ends of the tables: main format 1 prints H265, main index 8 prints
             // 720P, rate control 2 prints CVBR, sub format 2 prints H265, and sub index 0 prints
             // 256X192.
             b.encode.mainFormat = 1;
             b.encode.mainResolution = 8;
             b.encode.mainRateControl = 2;
             b.encode.subFormat = 2;
             b.encode.subResolution = 0;
             // The two H.265+ flags are printed as given, independent of each stream's format.
             b.encode.H265plus = 0;
             b.encode.H265subplus = 1;
         },
         "523:<Encode><EncodeConfig Stream=\"1\" EncodeFormat=\"H265\" Resolution=\"720P\" BitRateControl=\"CVBR\" "
         "Initquant=\"50\" BitRate=\"4096\" FrameRate=\"20\" /><EncodeConfig Stream=\"2\" EncodeFormat=\"H265\" "
         "Resolution=\"256X192\" BitRateControl=\"CBR\" Initquant=\"2\" BitRate=\"512\" FrameRate=\"15\" />"
         "<AdvanceEncodeConfig EncodeProfile=\"1\" WDRMode=\"2\" WDRStartTime=\"06:30:00\" "
         "WDREndTime=\"18:00:05\" DisablePrivateData=\"1\" H265plus=\"0\" H265subplus=\"1\" /></Encode>\n"},
        {"AudioEncodingAac", ReplyFlag::AudioEncoding, {},
         "522:<Audio><Encode Enable=\"1\" EncodeType=\"AAC\" SampleRate=\"16000\" BitRate=\"16000\" /></Audio>\n"},
        {"AudioEncodingUnknownIsG711", ReplyFlag::AudioEncoding, [](ConfigSettings& b) { b.audioEncode.encodeType = 7; },
         "522:<Audio><Encode Enable=\"1\" EncodeType=\"G.711\" SampleRate=\"8000\" BitRate=\"64000\" /></Audio>\n"},
        {"Snapshot", ReplyFlag::Snapshot, {}, "526:<JpegConfig Enable=\"1\" Stream=\"1\" Quality=\"80\" Framerate=\"2\" />\n"},
        {"VolumeBoth", ReplyFlag::Volume, {},
         "527:<Capture Volume=\"70\" />\n"
         "522:<MediaConfig><Audio><Capture Volume=\"70\" /><Encode Enable=\"1\" SampleRate=\"8000\" "
         "EncodeType=\"G.711\" BitRate=\"64000\" /><Play Volume=\"55\" /></Audio></MediaConfig>\n"},
        {"VolumePlaybackOnlyKeepsCaptureField", ReplyFlag::Volume, [](ConfigSettings& b) { b.volume.captureOn = 0; },
         "522:<MediaConfig><Audio><Capture Volume=\"70\" /><Encode Enable=\"1\" SampleRate=\"8000\" "
         "EncodeType=\"G.711\" BitRate=\"64000\" /><Play Volume=\"55\" /></Audio></MediaConfig>\n"},
        {"VolumeNeither", ReplyFlag::Volume, [](ConfigSettings& b) { b.volume.captureOn = b.volume.playOn = 0; }, ""},
        {"PrivacyMask", ReplyFlag::PrivacyMask, {},
         "529:<Mask><MainStream Area1PosX=\"1\" Area1PosY=\"2\" Area1Width=\"3\" Area1Height=\"4\" "
         "Area2PosX=\"5\" Area2PosY=\"6\" Area2Width=\"7\" Area2Height=\"8\" Area3PosX=\"9\" Area3PosY=\"10\" "
         "Area3Width=\"11\" Area3Height=\"12\" Area4PosX=\"13\" Area4PosY=\"14\" Area4Width=\"15\" "
         "Area4Height=\"16\" /></Mask>\n"},
        {"MotionGrid4x3SundayAndEveryDay", ReplyFlag::MotionDetection, {},
         "822:<MotionDetectAlarm Enable=\"1\" BlockCount=\"262147\" BlockConfig=\"" + kBlockConfig +
             "\" Sensitivity=\"60\" AlarmThreshold=\"40\" NightSensitivity=\"70\" NightAlarmThreshold=\"30\" "
             "NightStartTime=\"20:00:00\" NightEndTime=\"06:00:00\" DayNightSwitch=\"1\"><EnableTimeList>"
             "<Workday Day=\"0\"><TimeSpan StartTime=\"08:00:00\" EndTime=\"17:30:00\" /></Workday>"
             "<Workday Day=\"7\"><TimeSpan StartTime=\"00:00:00\" EndTime=\"23:59:59\" /></Workday>"
             "</EnableTimeList></MotionDetectAlarm>\n"},
        {"MotionNoScheduleFullGrid", ReplyFlag::MotionDetection,
         [](ConfigSettings& b) {
             // Choice 0 gives BlockCount 1441810, that is (22 << 16) | 18, matching
             // MotionBlockCountTest.
             b.motion.gridSize = 0;
             // Disabling schedule entries 6 and 7 leaves an empty EnableTimeList. So the Day 0 and
             // Day 7 rows of the filled block's document come from those two entries.
             b.motion.schedule[6].enable = b.motion.schedule[7].enable = 0;
         },
         "822:<MotionDetectAlarm Enable=\"1\" BlockCount=\"1441810\" BlockConfig=\"" + kBlockConfig +
             "\" Sensitivity=\"60\" AlarmThreshold=\"40\" NightSensitivity=\"70\" NightAlarmThreshold=\"30\" "
             "NightStartTime=\"20:00:00\" NightEndTime=\"06:00:00\" DayNightSwitch=\"1\"><EnableTimeList />"
             "</MotionDetectAlarm>\n"},
        {"Account255BytePasswordWithoutConfirmation", ReplyFlag::Account, {},
         "223:<UserConfig><Account Username=\"admin\" Password=\"" + vx::test::kLongPassword +
             "\" Group=\"Administrator\" Status=\"Enable\" /></UserConfig>\n"},
        {"ClockManualWithDeviceTime", ReplyFlag::Clock, {},
         "222:<TimeConfig TimeMode=\"MANUAL\" TimeZone=\"1200\"><NTPConfig ServerIP=\"pool.ntp.org\" "
         "ServerPort=\"123\" RefreshInterval=\"3600\" /><DST Enable=\"1\" StartTime=\"M03W2D0T02:00:00\" "
         "EndTime=\"M10W5D0T03:00:00\" Delta=\"120\" /></TimeConfig>\n"
         "1005:<REQUEST_PARAM Time=\"20240131 08:05:09\" TimeZone=\"1200\" />\n"},
        {"ClockCloudModeNoDstNoDeviceTime", ReplyFlag::Clock,
         [](ConfigSettings& b) {
             // Mode 2 prints QUORVEL, and with DST off the DST element is left out. Zone 0 prints
             // TimeZone 0, the index times 60, just as 24 gives 1440 below. Only the MANUAL row
             // adds the device-time document 1005.
             b.clock.timeMode = 2;
             b.clock.dstEnable = 0;
             b.clock.timeZone = 0;
         },
         "222:<TimeConfig TimeMode=\"QUORVEL\" TimeZone=\"0\"><NTPConfig ServerIP=\"pool.ntp.org\" "
         "ServerPort=\"123\" RefreshInterval=\"3600\" /></TimeConfig>\n"},
        {"ClockNtpLastZone", ReplyFlag::Clock,
         [](ConfigSettings& b) {
             // Mode 0 prints NTP, zone 24 (the last) prints 1440, and dstDelta 0 prints Delta 30.
             b.clock.timeMode = 0;
             b.clock.timeZone = 24;
             b.clock.dstDelta = 0;
         },
         "222:<TimeConfig TimeMode=\"NTP\" TimeZone=\"1440\"><NTPConfig ServerIP=\"pool.ntp.org\" "
         "ServerPort=\"123\" RefreshInterval=\"3600\" /><DST Enable=\"1\" StartTime=\"M03W2D0T02:00:00\" "
         "EndTime=\"M10W5D0T03:00:00\" Delta=\"30\" /></TimeConfig>\n"},
        {"MaintenanceMondayIsZero", ReplyFlag::Maintenance, {},
         "228:<MaintainConfig Enable=\"1\" Day=\"0\" Time=\"03:30:00\" />\n"},
        {"LanguageUnknownIsEnglish", ReplyFlag::DeviceLanguage, {}, "227:<MiscConfig Language=\"en_us\" />\n"},
        {"LanguageTraditional", ReplyFlag::DeviceLanguage, [](ConfigSettings& b) { b.language.language = 1; },
         "227:<MiscConfig Language=\"zh_tw\" />\n"},
        {"AudioLightBoardBrightnessOnly", ReplyFlag::AudioLightBoard, {}, "1200:<HardwareConfig LightVal=\"200\" />\n"},
        {"AudioLightBoardNothingTicked", ReplyFlag::AudioLightBoard, [](ConfigSettings& b) { b.hardware.lightValOn = 0; },
         "1200:<HardwareConfig />\n"},
        {"AudioLightBoardAll", ReplyFlag::AudioLightBoard,
         [](ConfigSettings& b) { b.hardware.audioInModeOn = b.hardware.lightSwitchOn = b.hardware.lightModeOn = 1; },
         "1200:<HardwareConfig AudioInMode=\"1\" LightSwitch=\"1\" LightMode=\"5\" LightVal=\"200\" />\n"},
        {"ProductNameEscaped", ReplyFlag::ProductName, {}, "1099:<PRODUCT_NAME Name=\"QV-3.2&lt;beta&gt;\" />\n"},
        {"ProductNameWithoutTerminator", ReplyFlag::ProductName,
         [](ConfigSettings& b) { std::memset(b.productName, 'n', sizeof b.productName); },
         "1099:<PRODUCT_NAME Name=\"" + std::string(255, 'n') + "\" />\n"},
        {"ProductNameHalfCharacterAtTheEnd", ReplyFlag::ProductName,
         [](ConfigSettings& b) {
             // Filling every byte leaves no terminator, and the printed name stops at 255 bytes,
             // as the row above shows.
             std::memset(b.productName, 'n', sizeof b.productName);
             // A two-byte pair at bytes 254 and 255 would end past the 255-byte limit. It is
             // dropped whole, so the name ends after 254 'n' instead of leaving a lone lead byte.
             b.productName[254] = '\xc4';
             b.productName[255] = '\xe3';
         },
         "1099:<PRODUCT_NAME Name=\"" + std::string(254, 'n') + "\" />\n"},
        {"ProductNameCharacterReferenceNotReinterpreted", ReplyFlag::ProductName,
         [](ConfigSettings& b) { vx::platform::CopyToField(b.productName, "&#x41;\t"); },
         "1099:<PRODUCT_NAME Name=\"&amp;#x41;&#x09;\" />\n"},
        {"SpeakerLightAgeing", ReplyFlag::SpeakerLightAgeing, {}, "555:<REQUEST_PARAM SpkLightAgingTime=\"120\" />\n"},
    };
}

// An empty fixture; each instance reads its DocumentCase through GetParam.
class SectionDocumentTest : public testing::TestWithParam<DocumentCase> {};

TEST_P(SectionDocumentTest, PrintsTheDocumentByteForByte)
{
    const DocumentCase& c = GetParam();
    // Every row starts from a fresh filled block, so one row's change never reaches another row.
    ConfigSettings block = vx::test::FilledSettings();
    if (c.change)
        c.change(block);
    // SectionOf finds the section for the flag, and BuildSection prints all of that section's
    // documents from the block.
    EXPECT_EQ(Joined(BuildSection(block, SectionOf(c.section))), c.expected);
}

// Test names come from the row names. These must stay unique and contain only letters, digits and
// underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(AllSections, SectionDocumentTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DocumentCase>& param) { return std::string(param.param.name); });

TEST(SectionDocumentsCoverage, EverySectionHasARow)
{
    // Flags repeat across rows, such as TimeAndTitle and Clock, so the set counts distinct
    // sections. Equal sizes mean every section has a row, provided the rows only use flags found
    // in ConfigSections.
    std::set<ReplyFlag> covered;
    for (const DocumentCase& c : Cases())
        covered.insert(c.section);
    EXPECT_EQ(covered.size(), ConfigSections().size());
}

TEST(MotionBlockCountTest, GridChoicesGiveColumnsAndRows)
{
    // Each result packs two counts as (first << 16) | second. Choice 0 gives 22 and 18, choice 2
    // gives 4 and 3 (262147), and 6, 7 and the out-of-range -1 all give 1 and 1 (65537).
    const std::pair<int, int> cases[] = {{0, 1441810}, {1, (4 << 16) | 4}, {2, 262147}, {3, (3 << 16) | 3},
                                         {4, (3 << 16) | 2}, {5, (2 << 16) | 2}, {6, 65537}, {7, 65537}, {-1, 65537}};
    for (const auto& [choice, count] : cases)
        EXPECT_EQ(MotionBlockCount(choice), count) << choice;
}

TEST(HexTitleTest, EncodesLowerCaseAndDecodesBack)
{
    // Each byte becomes two lower-case hex digits: 'A' and 'B' give 4142.
    EXPECT_EQ(vx::access::EncodeHexTitle("AB"), "4142");
    // Encoding stops at the first zero byte, so the bytes after it are never encoded.
    EXPECT_EQ(vx::access::EncodeHexTitle(std::string_view("\xc4\xe3\0zz", 5)), "c4e3");
    EXPECT_EQ(vx::access::EncodeHexTitle(""), "");
    // Decoding restores bytes on both sides of 0x7f/0x80 exactly, so high bytes survive the round
    // trip.
    EXPECT_EQ(vx::access::DecodeHexTitleBytes(vx::access::EncodeHexTitle("\x01\x7f\x80\xff")), "\x01\x7f\x80\xff");
}

TEST(HexTitleTest, LongTitlesKeepWholeCharactersWithin255Digits)
{
    // 255 digits hold at most 127 whole bytes, so 200 ASCII bytes are cut to 127, which is 254
    // digits.
    const std::string ascii(200, 'a');
    EXPECT_EQ(vx::access::EncodeHexTitle(ascii).size(), 254u);
    // 63 double-byte characters fill 126 bytes; the 64th would end at byte 128.
    std::string chinese;
    // 100 two-byte pairs are cut to 63 whole pairs, that is 126 bytes and 252 digits. The cut ends
    // on a complete pair, never on a lead byte alone.
    for (int i = 0; i < 100; ++i)
        chinese += "\xc4\xe3";
    const std::string hex = vx::access::EncodeHexTitle(chinese);
    EXPECT_EQ(hex.size(), 252u);
    EXPECT_EQ(hex.substr(hex.size() - 4), "c4e3");
    // One leading ASCII byte shifts the pairs so that 1 + 63 * 2 = 127 bytes fit, which is 254
    // digits again.
    EXPECT_EQ(vx::access::EncodeHexTitle("a" + chinese).size(), 254u);
}

TEST(ConfigSectionsTest, FindsSectionsByRootOrCode)
{
    // FindSection accepts the root element name or the numeric code as text, matched exactly.
    // Lower case, trailing characters, an unused code and "" all give nullptr.
    ASSERT_NE(FindSection("LANConfig"), nullptr);
    EXPECT_EQ(FindSection("LANConfig")->flag, ReplyFlag::Ethernet);
    ASSERT_NE(FindSection("822"), nullptr);
    EXPECT_EQ(FindSection("822")->flag, ReplyFlag::MotionDetection);
    EXPECT_EQ(FindSection("lanconfig"), nullptr);
    EXPECT_EQ(FindSection("822x"), nullptr);
    EXPECT_EQ(FindSection("500"), nullptr);
    EXPECT_EQ(FindSection(""), nullptr);
    // Each section's code must equal the command that ReplyFlagCommand gives for its flag.
    for (const ConfigSection& section : ConfigSections())
        EXPECT_EQ(ReplyFlagCommand(section.flag), section.code) << section.root;
}

TEST(ConfigSectionsTest, ApplyOrderHoldsEveryEditorSectionOnce)
{
    // The set counts 21 distinct flags. ProductName and SpeakerLightAgeing have rows in the
    // document table but are not in the apply order.
    std::set<ReplyFlag> seen(ApplyOrder().begin(), ApplyOrder().end());
    EXPECT_EQ(seen.size(), 21u);
    EXPECT_FALSE(seen.count(ReplyFlag::ProductName));
    EXPECT_FALSE(seen.count(ReplyFlag::SpeakerLightAgeing));
    // These positions are fixed: CloudPlatform comes first, Ethernet at index 18 and VideoCapture
    // last.
    EXPECT_EQ(ApplyOrder().front(), ReplyFlag::CloudPlatform);
    EXPECT_EQ(ApplyOrder()[18], ReplyFlag::Ethernet);
    EXPECT_EQ(ApplyOrder().back(), ReplyFlag::VideoCapture);
}

TEST(ConfigSectionsTest, OnlyAnApplyFlagOfOneSends)
{
    // A zeroed block, so the P2P apply field is the only value set.
    ConfigSettings block{};
    const ConfigSection& p2p = SectionOf(ReplyFlag::CloudPlatform);
    // Only exactly 1 counts as applied; 0, 2 and -1 do not.
    for (const auto& [value, applied] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
        block.p2p.apply = value;
        EXPECT_EQ(SectionApplied(block, p2p), applied) << value;
    }
    // ProductName is not applied with a zeroed block.
    EXPECT_FALSE(SectionApplied(block, SectionOf(ReplyFlag::ProductName)));
}

} // namespace
} // namespace vx::config

// Requests with replies: information documents, configuration acceptance and refusal, clock,
// reboot, both restores and the per-camera faults.

#include "camsim/TextCodec.h"
#include "sdk/netsdk/SearchRecord.h"
#include "tests/netsdk/LabFixture.h"

#include <tinyxml.h>

#include <cstring>

namespace vx::netsdk::test {
namespace {

// Follows path from the root: the first name must match the root element, each later name picks
// the first child of that name, and a parse failure or any miss gives "<missing>". For example
// {"RESPONSE_PARAM", "CLOUD"} with "ID" reads the ID attribute of the first CLOUD element under
// the root. path must hold at least the root name.
std::string attributeOf(const std::string& xml, std::initializer_list<const char*> path, const char* attribute)
{
    TiXmlDocument document;
    // Legacy encoding keeps the document's bytes as they are instead of reading them as UTF-8.
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* element = document.RootElement();
    auto it = path.begin();
    if (!element || element->ValueStr() != *it)
        return "<missing>";
    for (++it; it != path.end() && element; ++it)
        element = element->FirstChildElement(*it);
    const char* value = element ? element->Attribute(attribute) : nullptr;
    return value ? value : "<missing>";
}

int setConfig(int handle, int code, const std::string& text)
{
    // The length counts the terminating zero: "<a/>" is sent with length 5.
    return IP_NET_DVR_SetDVRConfig(handle, code, 0, text.c_str(), static_cast<int>(text.size()) + 1);
}

class RequestTest : public LabTest {
protected:
    // The only reply for (handle, code): waits for it and checks that it is alone.
    ReplyRecord onlyReply(int handle, int code)
    {
        EXPECT_TRUE(events.waitReplies(handle, code)) << "no reply to " << code;
        const auto replies = events.repliesFor(handle, code);
        EXPECT_EQ(replies.size(), 1u);
        // With no reply an empty ReplyRecord (handle 0, code 0) comes back, so later checks fail
        // instead of indexing an empty vector; with several, the last is returned after the size
        // check has already failed.
        return replies.empty() ? ReplyRecord{} : replies.back();
    }
};

TEST_F(RequestTest, InformationRepliesCarryVersionCloudIdAndTitle)
{
    camsim::FleetSpec fleet = NumberedLabFleet(1);
    // The fleet's cloud ID is cleared, and the reply to 1026 is expected to carry cloudIdAnswer
    // instead.
    fleet.cameras[0].cloudId.clear();
    fleet.cameras[0].cloudIdAnswer = "ABCD1234.xyz";
    fleet.cameras[0].firmwareVersion = "V9.8.7";
    fleet.cameras[0].firmwareIdentify = "SSC335";
    // The camera stores the title as GBK bytes; the reply to 500 carries them back as hex text.
    ASSERT_TRUE(camsim::Utf8ToGbk("大门入口", fleet.cameras[0].title));
    startLab(fleet);
    const int handle = loginTo(0);

    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM"), 0);
    const ReplyRecord version = onlyReply(handle, 1012);
    EXPECT_FALSE(version.refused());
    EXPECT_EQ(attributeOf(version.text, {"RESPONSE_PARAM"}, "FileSystemVersion"), "V9.8.7");
    EXPECT_EQ(attributeOf(version.text, {"RESPONSE_PARAM"}, "FileSystemIdentify"), "SSC335");

    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1026, 0, ""), 0);
    EXPECT_EQ(attributeOf(onlyReply(handle, 1026).text, {"RESPONSE_PARAM", "CLOUD"}, "ID"), "ABCD1234.xyz");

    ASSERT_EQ(IP_NET_DVR_GetDVRConfig(handle, 500, 0, nullptr, 0, nullptr), 0);
    const std::string hex =
        attributeOf(onlyReply(handle, 500).text, {"MediaConfig", "Video", "Overlay", "TitleOverlay"}, "Title");
    EXPECT_EQ(hex, "b4f3c3c5c8ebbfda") << "the GBK bytes of 大门入口, two lower-case digits each";
}

// One configuration request: the code it is sent under, the document text and whether the camera
// should accept it.
struct ConfigCase {
    const char* what;
    int code;
    const char* document;
    bool accepted;
};

// Sent in this order through one session; the test matches reply i and the camera's document i to
// entry i, so the order is part of every case. Refusals cover bad values, a document whose root
// belongs to another code, text that is not well formed, empty text and a code no camera knows.
const ConfigCase configCases[] = {
    {"Ethernet", 325,
     "<LANConfig IPAddress=\"192.168.1.77\" Netmask=\"255.255.255.0\" Gateway=\"192.168.1.1\" DNS1=\"8.8.8.8\" "
     "DNS2=\"\" AllNetConnectEnable=\"0\" DHCP=\"0\" MTU=\"1500\" />",
     true},
    {"Ethernet with an impossible address", 325, "<LANConfig IPAddress=\"192.168.1.777\" Netmask=\"255.255.255.0\" />",
     false},
    {"Ethernet with a holey mask", 325, "<LANConfig IPAddress=\"192.168.1.7\" Netmask=\"255.0.255.0\" />", false},
    {"cloud platform", 335, "<P2PConfig Enable=\"1\" />", true},
    {"cloud platform, enable 2", 335, "<P2PConfig Enable=\"2\" />", false},
    {"FTP", 421,
     "<FTPList><FTPConfig Index=\"0\" ServerIP=\"\" ServerPort=\"0\" Username=\"\" Password=\"\" FilePath=\"\" />"
     "<FTPConfig Index=\"3\" ServerIP=\"ftp.example\" ServerPort=\"21\" Username=\"u\" Password=\"p\" FilePath=\"/\" />"
     "</FTPList>",
     true},
    {"FTP port out of range", 421, "<FTPList><FTPConfig Index=\"0\" ServerPort=\"70000\" /></FTPList>", false},
    {"streaming with port 999", 620,
     "<MediaStreamConfig><StreamAccess Auth=\"0\" VideoPort=\"999\" RTPOverRTSP=\"1\" PTZPort=\"801\" "
     "WEBPort=\"80\" RTPPacketSize=\"1400\" /></MediaStreamConfig>",
     true},
    {"time and title", 525,
     "<Overlay Enable=\"1\" Transparency=\"0\"><TimeOverlay PosX=\"0\" PosY=\"0\" Format=\"yyyy-mm-dd hh:mm:ss\" "
     "WeekDisplayEn=\"1\" /><TitleOverlay PosX=\"2\" PosY=\"2\" Title=\"4142\" /></Overlay>",
     true},
    {"title with an odd hex length", 525, "<Overlay><TitleOverlay Title=\"414\" /></Overlay>", false},
    {"video encoding", 523,
     "<Encode><EncodeConfig Stream=\"1\" EncodeFormat=\"H265\" Resolution=\"1080P\" BitRateControl=\"CBR\" "
     "Initquant=\"50\" BitRate=\"4096\" FrameRate=\"20\" /><EncodeConfig Stream=\"2\" EncodeFormat=\"H264\" "
     "Resolution=\"D1\" BitRateControl=\"VBR\" Initquant=\"50\" BitRate=\"512\" FrameRate=\"15\" />"
     "<AdvanceEncodeConfig EncodeProfile=\"0\" WDRMode=\"0\" WDRStartTime=\"00:00:00\" WDREndTime=\"23:59:59\" "
     "DisablePrivateData=\"0\" H265plus=\"0\" H265subplus=\"0\" /></Encode>",
     true},
    {"unknown resolution", 523, "<Encode><EncodeConfig Stream=\"1\" Resolution=\"8K\" /></Encode>", false},
    {"audio encoding", 522,
     "<Audio><Encode Enable=\"1\" EncodeType=\"AAC\" SampleRate=\"16000\" BitRate=\"16000\" /></Audio>", true},
    {"playback volume under code 522", 522,
     "<MediaConfig><Audio><Capture Volume=\"50\" /><Encode Enable=\"1\" SampleRate=\"8000\" EncodeType=\"G.711\" "
     "BitRate=\"64000\" /><Play Volume=\"80\" /></Audio></MediaConfig>",
     true},
    {"motion grid of 398 cells", 822,
     "<MotionDetectAlarm Enable=\"1\" BlockCount=\"262147\" BlockConfig=\"0\" />", false},
    {"motion day 9", 822, "<MotionDetectAlarm Enable=\"1\"><EnableTimeList><Workday Day=\"9\"><TimeSpan "
                          "StartTime=\"00:00:00\" EndTime=\"23:59:59\" /></Workday></EnableTimeList></MotionDetectAlarm>",
     false},
    {"clock", 222,
     "<TimeConfig TimeMode=\"MANUAL\" TimeZone=\"1200\"><NTPConfig ServerIP=\"pool.ntp.org\" ServerPort=\"123\" "
     "RefreshInterval=\"3600\" /><DST Enable=\"1\" StartTime=\"M03W2D0T02:00:00\" EndTime=\"M11W1D0T02:00:00\" "
     "Delta=\"60\" /></TimeConfig>",
     true},
    {"clock with a bad DST time", 222, "<TimeConfig TimeMode=\"NTP\"><DST StartTime=\"M13W2D0T02:00:00\" /></TimeConfig>",
     false},
    {"maintenance at 25:00", 228, "<MaintainConfig Enable=\"1\" Day=\"7\" Time=\"25:00:00\" />", false},
    {"device language", 227, "<MiscConfig Language=\"en_us\" />", true},
    {"speaker ageing in minutes", 555, "<REQUEST_PARAM SpkLightAgingTime=\"30\" />", true},
    {"speaker ageing not a number", 555, "<REQUEST_PARAM SpkLightAgingTime=\"abc\" />", false},
    {"document for another code", 335, "<LANConfig IPAddress=\"192.168.1.7\" />", false},
    {"not well formed", 620, "<MediaStreamConfig><StreamAccess Auth=\"0\"></MediaStreamConfig>", false},
    {"empty text", 227, "", false},
    {"a code no camera knows", 999, "<Anything />", false},
};

TEST_F(RequestTest, ConfigurationDocumentsAreAcceptedOrRefusedAfterParsing)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    // Every request is sent before any reply is awaited.
    for (const ConfigCase& c : configCases)
        ASSERT_EQ(setConfig(handle, c.code, c.document), 0) << c.what;
    // Counting all recorded replies works here because they all come from this one session.
    ASSERT_TRUE(events.waitFor([&] { return events.replies().size() >= std::size(configCases); }));
    const auto replies = events.replies();
    ASSERT_EQ(replies.size(), std::size(configCases));
    for (size_t i = 0; i < replies.size(); ++i) {
        const ConfigCase& c = configCases[i];
        EXPECT_EQ(replies[i].command(), c.code) << c.what;
        EXPECT_EQ(!replies[i].refused(), c.accepted) << c.what << ": " << replies[i].text;
        // An accepted reply carries the code in its low 24 bits and a refusal also sets the top
        // bit. Example: 325 (0x145) refused gives 0x80000145, negative as an int, so refused()
        // sees a negative top byte.
        const uint32_t expected = (static_cast<uint32_t>(c.code) & 0xFFFFFF) | (c.accepted ? 0u : 0x80000000u);
        EXPECT_EQ(static_cast<uint32_t>(replies[i].replyCode), expected) << c.what;
    }
    // Refused documents and the unknown code are recorded too, so the camera holds as many
    // documents as there are cases.
    const auto documents = camera(0).documents;
    ASSERT_EQ(documents.size(), std::size(configCases));
    for (size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(documents[i].text, configCases[i].document) << "the camera keeps every document in order";
}

TEST_F(RequestTest, AcceptedDocumentsChangeTheCamera)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    // c4e3bac3 are the GBK bytes that the check below reads back as 你好.
    ASSERT_EQ(setConfig(handle, 525, "<Overlay><TitleOverlay Title=\"c4e3bac3\" /></Overlay>"), 0);
    ASSERT_EQ(setConfig(handle, 223,
                        "<UserConfig><Account Username=\"admin\" Password=\"s3cret\" Group=\"Administrator\" "
                        "Status=\"Enable\" /></UserConfig>"),
              0);
    ASSERT_EQ(IP_NET_DVR_SystemHWConfig(handle, 1200, 0, "<HardwareConfig LightVal=\"40\" />"), 0);
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1099, 0, "<PRODUCT_NAME Name=\"VX-Custom\" />"), 0);
    // Replies arrive in request order, so the reply to this last request means the four before it
    // have been answered as well.
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1004, 0, ""), 0);
    ASSERT_TRUE(events.waitReplies(handle, 1004));
    const camsim::CameraSnapshot s = camera(0);
    std::string title;
    ASSERT_TRUE(camsim::GbkToUtf8(s.state.title, title));
    EXPECT_EQ(title, "你好");
    EXPECT_EQ(s.state.password, "s3cret");
    EXPECT_EQ(s.productName, "VX-Custom");
    for (const auto& r : events.replies())
        EXPECT_FALSE(r.refused()) << r.command() << ": " << r.text;
    // The old password no longer opens a session; the new one does.
    const int old = IP_NET_DVR_Login("192.168.1.11", 8000, "admin", "739105", nullptr);
    // The old password at the camera's address is expected to end in the bad-password event
    // instead of 4.
    EXPECT_EQ(events.waitStatus(old, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD);
    loginTo(0, "s3cret");
}

TEST_F(RequestTest, ClockIsSetByTheTimeDocument)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    // Attributes are separated by CR LF and LF line breaks, which the camera is expected to take
    // as whitespace.
    const char* time = "<REQUEST_PARAM\r\nTime=\"20240305 07:08:09\"\r\nTimeZone=\"4800\"\n/>";
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1005, 0, time), 0);
    EXPECT_FALSE(onlyReply(handle, 1005).refused());
    // Only minutes are compared: scaled lab time keeps the camera's clock running, so its seconds
    // may have moved on since the set.
    EXPECT_EQ(camera(0).clock.substr(0, 14), "20240305 07:08") << camera(0).clock;

    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1005, 0, "<REQUEST_PARAM Time=\"20240230 07:08:09\" TimeZone=\"1200\" />"),
              0);
    // Waits for both 1005 replies, so the one checked next is the reply to the second request.
    ASSERT_TRUE(events.waitReplies(handle, 1005, 2));
    EXPECT_TRUE(events.repliesFor(handle, 1005).back().refused()) << "30 February does not exist";
    // The refused time leaves the date from the first request in place.
    EXPECT_EQ(camera(0).clock.substr(0, 8), "20240305");
}

TEST_F(RequestTest, RebootTakesTheCameraOffTheNetworkForItsRebootTime)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    ASSERT_EQ(IP_NET_DVR_RebootDVR(handle), 0);
    // The reboot shows first in the camera's reboot counter, then in the session loss the SDK
    // reports.
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1; }));
    EXPECT_EQ(events.waitStatus(handle, {IP_NET_DVR_EVENT_SESSION_LOST}), IP_NET_DVR_EVENT_SESSION_LOST);
    ASSERT_TRUE(Eventually([&] { return camera(0).online; }));
    EXPECT_EQ(searchOn("192.168.1.3", 1), 1);
    loginTo(0);
}

TEST_F(RequestTest, SimpleRestoreKeepsTheAddressAndWaitsForTheReboot)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    ASSERT_EQ(setConfig(handle, 525, "<Overlay><TitleOverlay Title=\"58\" /></Overlay>"), 0);
    ASSERT_EQ(setConfig(handle, 223, "<UserConfig><Account Username=\"admin\" Password=\"other\" /></UserConfig>"), 0);
    // A restore with no text: title and password are expected to return to the fleet's values
    // while the address stays.
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1096, 0, nullptr), 0);
    EXPECT_FALSE(onlyReply(handle, 1096).refused());
    camsim::CameraSnapshot s = camera(0);
    EXPECT_EQ(s.simpleRestores, 1);
    EXPECT_EQ(s.state.title, "Cam1");
    EXPECT_EQ(s.state.password, "739105");
    EXPECT_EQ(s.reboots, 0) << "the tool asks for the reboot itself";
    // The reboot has to be asked for, since the simple restore leaves the reboot count at 0.
    ASSERT_EQ(IP_NET_DVR_RebootDVR(handle), 0);
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1; }));
    ASSERT_TRUE(Eventually([&] { return camera(0).online; }));
    // The fleet's address survives both the restore and the reboot.
    EXPECT_EQ(camera(0).state.ip, "192.168.1.11");
}

TEST_F(RequestTest, FullRestoreBringsTheCameraBackAtTheFactoryAddress)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    startLab(fleet);
    const int handle = loginTo(0);
    ASSERT_EQ(setConfig(handle, 223, "<UserConfig><Account Username=\"admin\" Password=\"other\" /></UserConfig>"), 0);
    ASSERT_TRUE(events.waitReplies(handle, 223));
    ASSERT_EQ(IP_NET_DVR_RestoreConfig(handle), 0);
    IP_NET_DVR_RebootDVR(handle); // may find the camera already rebooting
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots >= 1; }));
    ASSERT_TRUE(Eventually([&] { return camera(0).online; }));
    const camsim::CameraSnapshot s = camera(0);
    EXPECT_EQ(s.fullRestores, 1);
    EXPECT_EQ(s.state.ip, "192.168.1.123");
    EXPECT_EQ(s.state.mask, "255.255.255.0");
    EXPECT_EQ(s.state.password, "739105");

    // An unbound search must still find both cameras, camera 0 now at its factory address.
    ASSERT_EQ(searchOn(nullptr, 2), 2);
    bool foundAtFactoryAddress = false;
    for (int i = 0; i < 2; ++i) {
        SearchRecord r;
        ASSERT_EQ(IP_NET_DVR_GetIPCInfoEx(i, &r, sizeof r), 0);
        foundAtFactoryAddress = foundAtFactoryAddress ||
                                (std::string(r.serialNumber) == "SN0001" && std::string(r.ipAddress) == "192.168.1.123");
    }
    EXPECT_TRUE(foundAtFactoryAddress);
    // loginTo reads the new address from the snapshot, so it logs in at 192.168.1.123.
    loginTo(0);
}

TEST_F(RequestTest, EthernetSettingsTakeEffectWithTheReboot)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    ASSERT_EQ(setConfig(handle, 325, "<LANConfig IPAddress=\"192.168.1.88\" Netmask=\"255.255.255.0\" Gateway=\"192.168.1.1\" />"),
              0);
    ASSERT_TRUE(events.waitReplies(handle, 325));
    // The accepted address waits for the reboot: the current one is unchanged.
    EXPECT_EQ(camera(0).state.ip, "192.168.1.11");
    ASSERT_EQ(IP_NET_DVR_RebootDVR(handle), 0);
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1 && camera(0).online; }));
    EXPECT_EQ(camera(0).state.ip, "192.168.1.88");
}

TEST_F(RequestTest, ReplyFaultsShapeWhatTheSdkDelivers)
{
    startLab(NumberedLabFleet(4));
    // Each of the four cameras gets one fault: two answers per request, no answer to 1012, a
    // refusal of 1012, and a 2000 ms delay.
    camsim::Faults twice;
    twice.answerTwice = true;
    camsim::Faults silent;
    silent.silentCodes = {1012};
    camsim::Faults refusing;
    refusing.refuseCodes = {1012};
    camsim::Faults slow;
    slow.delayMs = 2000;
    ASSERT_TRUE(sim->setFaults(0, twice));
    ASSERT_TRUE(sim->setFaults(1, silent));
    ASSERT_TRUE(sim->setFaults(2, refusing));
    ASSERT_TRUE(sim->setFaults(3, slow));
    int handles[4];
    for (int i = 0; i < 4; ++i) {
        handles[i] = loginTo(static_cast<size_t>(i));
        // 1012 goes out before 1026 on each session, so waiting for 1026 below covers 1012 too,
        // except where 1012 is never answered.
        ASSERT_EQ(IP_NET_DVR_SystemControl(handles[i], 1012, 0, "RESPONSE_PARAM"), 0);
        ASSERT_EQ(IP_NET_DVR_SystemControl(handles[i], 1026, 0, ""), 0);
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(events.waitReplies(handles[i], 1026)) << i;
    // The doubled answer reaches the callback twice.
    EXPECT_EQ(events.repliesFor(handles[0], 1012).size(), 2u);
    EXPECT_TRUE(events.repliesFor(handles[1], 1012).empty()) << "replies come in order: 1026 came, 1012 never will";
    ASSERT_EQ(events.repliesFor(handles[2], 1012).size(), 1u);
    EXPECT_TRUE(events.repliesFor(handles[2], 1012)[0].refused());
    // The delayed answer still arrives within the 10 s that waitReplies allows.
    EXPECT_EQ(events.repliesFor(handles[3], 1012).size(), 1u);
    // The silent camera's first recorded document is its 1012 request, marked as never answered.
    EXPECT_TRUE(camera(1).documents.front().answered == false);
}

TEST_F(RequestTest, RequestTextsAreChecked)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    // Four bytes with no terminating zero inside the given length are refused.
    const char unterminated[4] = {'<', 'a', '/', '>'};
    EXPECT_EQ(IP_NET_DVR_SetDVRConfig(handle, 227, 0, unterminated, 4), IP_NET_DVR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(IP_NET_DVR_SetDVRConfig(handle, 227, 0, "<a/>", 0), IP_NET_DVR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(IP_NET_DVR_SetDVRConfig(handle, 227, 0, nullptr, 5), IP_NET_DVR_ERR_BAD_ARGUMENT);
    // One byte over IP_NET_DVR_MAX_DOCUMENT is refused.
    const std::string huge(IP_NET_DVR_MAX_DOCUMENT + 1, 'x');
    EXPECT_EQ(IP_NET_DVR_SystemControl(handle, 1099, 0, huge.c_str()), IP_NET_DVR_ERR_BAD_ARGUMENT);
    // Codes must fit in 24 bits and must not be negative, matching the 24-bit command that
    // command() takes from a reply code.
    EXPECT_EQ(IP_NET_DVR_SystemControl(handle, 0x1000000, 0, ""), IP_NET_DVR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(IP_NET_DVR_SystemControl(handle, -5, 0, ""), IP_NET_DVR_ERR_BAD_ARGUMENT);
    // A text shorter than the given length is sent up to its zero.
    const char padded[16] = "<a/>";
    EXPECT_EQ(IP_NET_DVR_SetDVRConfig(handle, 227, 0, padded, sizeof padded), 0);
    ASSERT_TRUE(events.waitReplies(handle, 227));
    EXPECT_EQ(camera(0).documents.back().text, "<a/>");
}

} // namespace
} // namespace vx::netsdk::test

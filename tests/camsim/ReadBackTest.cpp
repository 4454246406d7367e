// Read-back against the in-process simulator with the real SDK: a change the camera accepted is
// read back through its read code (docs/protocol.md, "Read-back") and equals what was sent; the
// faults that make a camera lie (ignore-writes, normalise, wrong-version) show in what it reads
// back; factory defaults and stored files are read; unknown read codes are refused; the
// camera's document log lists every read.

#include "access/ReadBack.h"
#include "camsim/ReadCodes.h"
#include "camsim/TextCodec.h"
#include "firmware/FmwPackageWriter.h"
#include "sdk/netsdk/SearchRecord.h"
#include "tests/netsdk/LabFixture.h"

#include <tinyxml.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

namespace vx::netsdk::test {
namespace {

// The tool and the simulator agree on every read code.
static_assert(camsim::ReadCodeBase == vx::access::ReadCodeBase);
// Checked at compile time, so a renumbered code stops the build before any test runs.
static_assert(camsim::SecondRootReadBase == vx::access::SecondRootReadBase);
static_assert(camsim::ReadFactoryDefaults == vx::access::ReadFactoryDefaults);
static_assert(camsim::ReadStoredConfigFile == vx::access::ReadStoredConfigFile);
static_assert(camsim::ReadStoredAudioFile == vx::access::ReadStoredAudioFile);

using vx::access::ReadCodeOf;
using vx::access::SecondReadCodeOf;

// Selects which SDK call request() sends a document with: SetDVRConfig, SystemControl or
// SystemHWConfig.
enum class Call { Set, Control, Hardware };

// A document as the camera prints it (compact), optionally without one attribute everywhere.
std::string compact(const std::string& text, const char* without = nullptr)
{
    TiXmlDocument document;
    // Legacy encoding leaves the bytes as they are instead of reading them as UTF-8.
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlElement* root = document.RootElement();
    if (!root)
        return "<not well formed>";
    // Removes the attribute from the root and every descendant. It runs only when without is set.
    std::function<void(TiXmlElement&)> strip = [&](TiXmlElement& e) {
        e.RemoveAttribute(without);
        for (TiXmlElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement())
            strip(*child);
    };
    if (without)
        strip(*root);
    TiXmlPrinter printer;
    // Stream printing writes no indentation or line breaks, giving the one-line form the replies
    // are compared with. Text that does not parse gives '<not well formed>', which no reply
    // equals.
    printer.SetStreamPrinting();
    root->Accept(&printer);
    return printer.CStr();
}

// Reads one attribute of the root element only. A missing attribute or a document with no root
// gives '<missing>', so a comparison shows the absence plainly.
std::string attributeOf(const std::string& xml, const char* attribute)
{
    TiXmlDocument document;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.RootElement();
    const char* value = root ? root->Attribute(attribute) : nullptr;
    return value ? value : "<missing>";
}

// Deterministic filler. Each byte mixes its index with the seed, and i >> 9 changes the mix every
// 512 bytes, so neighbouring 512-byte blocks differ.
std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + seed) ^ (i >> 9));
    return bytes;
}

// Each test starts a lab, logs in to camera 0, then writes and reads documents through the SDK.
// Each request is matched to its reply by counting the replies for its code before and after.
class ReadBackTest : public LabTest {
protected:
    // The faults are parsed into camera 0 only, and a string ParseFaults refuses fails the test
    // before the lab starts.
    void startWith(const std::string& faults = "none", int cameras = 1)
    {
        camsim::FleetSpec fleet = NumberedLabFleet(cameras);
        ASSERT_TRUE(camsim::ParseFaults(faults, fleet.cameras[0].faults));
        startLab(fleet);
        handle = loginTo(0);
    }

    // Sends a request and returns its (newest) reply; an empty record when none came.
    ReplyRecord request(Call call, int code, const std::string& text)
    {
        // Counting earlier replies first lets the wait pick out the reply to this request even
        // when the code was answered before.
        const size_t before = events.repliesFor(handle, code).size();
        int sent = -1;
        switch (call) {
        case Call::Set:
            // The length passed includes the terminating zero byte.
            sent = IP_NET_DVR_SetDVRConfig(handle, code, 0, text.c_str(), static_cast<int>(text.size()) + 1);
            break;
        case Call::Control: sent = IP_NET_DVR_SystemControl(handle, code, 0, text.c_str()); break;
        case Call::Hardware: sent = IP_NET_DVR_SystemHWConfig(handle, code, 0, text.c_str()); break;
        }
        // On a failed send, or when no new reply comes within the wait, an empty record is
        // returned.
        EXPECT_EQ(sent, 0) << code;
        if (sent != 0 || !events.waitReplies(handle, code, before + 1))
            return {};
        return events.repliesFor(handle, code).back();
    }

    // GetDVRConfig gets no output buffer; the document the camera answers with is taken from its
    // reply record.
    ReplyRecord read(int code)
    {
        const size_t before = events.repliesFor(handle, code).size();
        EXPECT_EQ(IP_NET_DVR_GetDVRConfig(handle, code, 0, nullptr, 0, nullptr), 0) << code;
        if (!events.waitReplies(handle, code, before + 1))
            return {};
        return events.repliesFor(handle, code).back();
    }

    // Writes and expects the camera to accept.
    void accepted(Call call, int code, const std::string& text)
    {
        const ReplyRecord reply = request(call, code, text);
        // A missing reply shows up here as a command mismatch, a refusal in the check below.
        EXPECT_EQ(reply.command(), code) << "no reply to " << code;
        EXPECT_FALSE(reply.refused()) << code << ": " << reply.text;
    }

    // Reads and expects an answer.
    std::string readText(int code)
    {
        const ReplyRecord reply = read(code);
        EXPECT_EQ(reply.command(), code) << "no reply to read " << code;
        EXPECT_FALSE(reply.refused()) << code << ": " << reply.text;
        return reply.text;
    }

    // The login to camera 0, replaced after each re-login.
    int handle = 0;
};

// One write and the read that must return it. readCode is usually ReadCodeOf(code), and
// SecondReadCodeOf for the second root of 522.
struct SectionCase {
    const char* what;
    Call call;
    int code;
    int readCode;
    const char* document;
    const char* notReadBack = nullptr; // an attribute the read leaves out
};

// The cases run in order on one camera, so later cases see earlier writes. The account's Password
// is the only attribute left out of a read.
const SectionCase sectionCases[] = {
    {"Ethernet", Call::Set, 325, ReadCodeOf(325),
     "<LANConfig IPAddress=\"192.168.1.77\" Netmask=\"255.255.0.0\" Gateway=\"192.168.1.254\" DNS1=\"8.8.8.8\" "
     "DNS2=\"\" DHCP=\"0\" MTU=\"1500\" />"},
    {"cloud platform", Call::Set, 335, ReadCodeOf(335), "<P2PConfig Enable=\"1\" />"},
    {"FTP", Call::Set, 421, ReadCodeOf(421),
     "<FTPList><FTPConfig Index=\"0\" ServerIP=\"ftp.example\" ServerPort=\"21\" Username=\"u\" Password=\"p\" "
     "FilePath=\"/\" /></FTPList>"},
    {"e-mail", Call::Set, 422, ReadCodeOf(422),
     "<SMTPList ServerIP=\"smtp.example\" ServerPort=\"25\" Auth=\"1\"><SMTPConfig Index=\"0\" "
     "ToEmail=\"a@example\" /></SMTPList>"},
    {"streaming", Call::Set, 620, ReadCodeOf(620),
     "<MediaStreamConfig><StreamAccess Auth=\"0\" VideoPort=\"999\" RTPOverRTSP=\"1\" PTZPort=\"801\" "
     "WEBPort=\"80\" RTPPacketSize=\"1400\" /></MediaStreamConfig>"},
    {"platform", Call::Set, 670, ReadCodeOf(670),
     "<PlatformConfig><ParnixConfig Enable=\"1\" Server=\"p.example\" Port=\"7000\" /></PlatformConfig>"},
    {"PPTP", Call::Set, 334, ReadCodeOf(334), "<PPTPConfig Enable=\"1\" Server=\"vpn\" MTU=\"1400\" MPPE=\"0\" />"},
    {"GB28181", Call::Set, 336, ReadCodeOf(336), "<GB28181 Enable=\"1\" ServerIP=\"10.0.0.9\" ServerPort=\"5060\" />"},
    {"video capture", Call::Set, 524, ReadCodeOf(524),
     "<Video><Capture Brightness=\"40\" Rotation=\"90\" /><AdvacedMediaConfig><AEConfig AEStep=\"3\" />"
     "</AdvacedMediaConfig></Video>"},
    {"time and title", Call::Set, 525, ReadCodeOf(525),
     "<Overlay Enable=\"1\" Transparency=\"2\"><TimeOverlay PosX=\"0\" PosY=\"0\" Format=\"yyyy-mm-dd hh:mm:ss\" "
     "WeekDisplayEn=\"1\" /><TitleOverlay PosX=\"1\" PosY=\"1\" Title=\"c4e3bac3\" /></Overlay>"},
    {"video encoding", Call::Set, 523, ReadCodeOf(523),
     "<Encode><EncodeConfig Stream=\"1\" EncodeFormat=\"H265\" Resolution=\"1080P\" BitRate=\"4096\" /></Encode>"},
    {"audio encoding (first root)", Call::Set, 522, ReadCodeOf(522),
     "<Audio><Encode Enable=\"1\" EncodeType=\"AAC\" SampleRate=\"16000\" BitRate=\"16000\" /></Audio>"},
    {"volumes (second root)", Call::Set, 522, SecondReadCodeOf(522),
     "<MediaConfig><Audio><Capture Volume=\"50\" /><Play Volume=\"80\" /></Audio></MediaConfig>"},
    {"snapshot", Call::Set, 526, ReadCodeOf(526), "<JpegConfig Enable=\"1\" Stream=\"0\" Quality=\"80\" Framerate=\"1\" />"},
    {"capture volume", Call::Set, 527, ReadCodeOf(527), "<Capture Volume=\"66\" />"},
    {"privacy mask", Call::Set, 529, ReadCodeOf(529), "<Mask><MainStream Area1PosX=\"10\" Area1Width=\"500\" /></Mask>"},
    {"motion", Call::Set, 822, ReadCodeOf(822),
     "<MotionDetectAlarm Enable=\"1\" Sensitivity=\"70\"><EnableTimeList><Workday Day=\"1\"><TimeSpan "
     "StartTime=\"08:00:00\" EndTime=\"18:00:00\" /></Workday></EnableTimeList></MotionDetectAlarm>"},
    {"account", Call::Set, 223, ReadCodeOf(223),
     "<UserConfig><Account Username=\"operator\" Password=\"s3cret\" Group=\"Operator\" Status=\"Enable\" />"
     "</UserConfig>",
     "Password"},
    {"time zone and NTP", Call::Set, 222, ReadCodeOf(222),
     "<TimeConfig TimeMode=\"NTP\" TimeZone=\"1320\"><NTPConfig ServerIP=\"pool.ntp.org\" ServerPort=\"123\" "
     "RefreshInterval=\"3600\" /></TimeConfig>"},
    {"maintenance", Call::Set, 228, ReadCodeOf(228), "<MaintainConfig Enable=\"1\" Day=\"7\" Time=\"03:00:00\" />"},
    {"language", Call::Set, 227, ReadCodeOf(227), "<MiscConfig Language=\"en_us\" />"},
    {"hardware", Call::Hardware, 1200, ReadCodeOf(1200), "<HardwareConfig LightSwitch=\"1\" LightVal=\"40\" />"},
    {"product name", Call::Control, 1099, ReadCodeOf(1099), "<PRODUCT_NAME Name=\"VX-Custom\" />"},
    {"speaker ageing", Call::Control, 555, ReadCodeOf(555), "<REQUEST_PARAM SpkLightAgingTime=\"30\" />"},
    {"clock", Call::Control, 1005, ReadCodeOf(1005), "<REQUEST_PARAM Time=\"20240305 07:08:09\" TimeZone=\"4800\" />"},
};

// The expected reply is the sent document in compact form, with notReadBack stripped when it is
// set.
TEST_F(ReadBackTest, EverySectionWrittenReadsBackAsSent)
{
    startWith();
    for (const SectionCase& c : sectionCases) {
        SCOPED_TRACE(c.what);
        accepted(c.call, c.code, c.document);
        EXPECT_EQ(readText(c.readCode), compact(c.document, c.notReadBack));
    }
    // The state the documents changed is the camera's, and the state documents agree.
    const camsim::CameraSnapshot s = camera(0);
    std::string title;
    // The live title is kept in GBK; converting it to UTF-8 gives the title the overlay document
    // carried.
    ASSERT_TRUE(camsim::GbkToUtf8(s.state.title, title));
    EXPECT_EQ(title, "你好");
    EXPECT_EQ(s.language, "en_us");
    EXPECT_EQ(s.productName, "VX-Custom");
    EXPECT_EQ(s.timeZone, 1320);
    EXPECT_EQ(attributeOf(readText(300), "IPAddress"), "192.168.1.77") << "the settings waiting for the reboot";
    // A camera without that support leaves the attribute out entirely rather than reporting 0.
    EXPECT_EQ(attributeOf(readText(300), "AllNetConnectEnable"), "<missing>") << "a camera without all-network";
    // Both roots of 522 are kept apart: the second write did not replace the first.
    EXPECT_NE(readText(ReadCodeOf(522)).find("<Audio>"), std::string::npos);
}

// Before any write, a read gives the section's root with only the attributes backed by live state,
// such as language, time zone, title and address. An unwritten account section comes back empty.
TEST_F(ReadBackTest, ASectionNeverWrittenReadsAsItsRootWithTheLiveState)
{
    startWith();
    EXPECT_EQ(readText(ReadCodeOf(1099)), "<PRODUCT_NAME Name=\"\" />");
    EXPECT_EQ(readText(ReadCodeOf(524)), "<Video />");
    EXPECT_EQ(readText(SecondReadCodeOf(522)), "<MediaConfig />");
    EXPECT_EQ(readText(ReadCodeOf(227)), "<MiscConfig Language=\"zh_cn\" />");
    EXPECT_EQ(readText(ReadCodeOf(222)), "<TimeConfig TimeZone=\"1200\" />");
    EXPECT_EQ(readText(ReadCodeOf(525)), "<Overlay><TitleOverlay Title=\"43616d31\" /></Overlay>") << "Cam1";
    EXPECT_EQ(readText(ReadCodeOf(325)),
              "<LANConfig IPAddress=\"192.168.1.11\" Netmask=\"255.255.255.0\" Gateway=\"192.168.1.1\" />");
    EXPECT_EQ(readText(ReadCodeOf(223)), "<UserConfig />");
}

TEST_F(ReadBackTest, TheLiveStateWinsOverTheStoredDocument)
{
    startWith();
    accepted(Call::Set, 525, "<Overlay Transparency=\"1\"><TitleOverlay Title=\"4142\" /></Overlay>");
    accepted(Call::Set, 227, "<MiscConfig Language=\"en_us\" />");
    // A simple restore forgets the sections and returns the title and language to the factory's.
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1096, 0, nullptr), 0);
    ASSERT_TRUE(events.waitReplies(handle, 1096));
    // Transparency lived only in the forgotten section and is gone; the title is the factory one
    // again.
    EXPECT_EQ(readText(ReadCodeOf(525)), "<Overlay><TitleOverlay Title=\"43616d31\" /></Overlay>");
    EXPECT_EQ(readText(ReadCodeOf(227)), "<MiscConfig Language=\"zh_cn\" />");
    // The 1005 time zone moves the zone TimeConfig reads back.
    accepted(Call::Set, 222, "<TimeConfig TimeMode=\"MANUAL\" TimeZone=\"480\" />");
    accepted(Call::Control, 1005, "<REQUEST_PARAM Time=\"20240305 07:08:09\" TimeZone=\"600\" />");
    // TimeMode comes from the stored 222 document while TimeZone follows the clock command, so the
    // read mixes both.
    EXPECT_EQ(readText(ReadCodeOf(222)), "<TimeConfig TimeMode=\"MANUAL\" TimeZone=\"600\" />");
}

TEST_F(ReadBackTest, AFullRestoreForgetsTheSections)
{
    startWith();
    accepted(Call::Set, 524, "<Video><Capture Brightness=\"40\" /></Video>");
    ASSERT_EQ(IP_NET_DVR_RestoreConfig(handle), 0);
    IP_NET_DVR_RebootDVR(handle); // may find the camera already rebooting
    // The old handle belongs to the session before the reboot, so the test waits until the camera
    // is back online and logs in again.
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots >= 1 && camera(0).online; }));
    IP_NET_DVR_Logout(handle);
    handle = loginTo(0);
    EXPECT_EQ(readText(ReadCodeOf(524)), "<Video />");
}

TEST_F(ReadBackTest, IgnoreWritesAcceptsEveryChangeAndKeepsTheOldState)
{
    startWith();
    const std::string overlay = "<Overlay Transparency=\"1\"><TitleOverlay Title=\"4142\" /></Overlay>";
    accepted(Call::Set, 525, overlay);
    // The fault is switched on at run time, after one real write has set the overlay that the
    // later reads must still show.
    EXPECT_EQ(sim->control("faults #0 ignore-writes"), "ok");

    // A section: accepted, not applied, not stored.
    accepted(Call::Set, 525, "<Overlay Transparency=\"3\"><TitleOverlay Title=\"5a5a\" /></Overlay>");
    accepted(Call::Set, 524, "<Video><Capture Brightness=\"40\" /></Video>");
    accepted(Call::Control, 1099, "<PRODUCT_NAME Name=\"VX-Custom\" />");
    accepted(Call::Set, 325, "<LANConfig IPAddress=\"192.168.1.77\" />");
    accepted(Call::Set, 227, "<MiscConfig Language=\"klingon\" />"); // even what it would refuse
    EXPECT_EQ(readText(ReadCodeOf(525)), compact(overlay));
    EXPECT_EQ(readText(ReadCodeOf(524)), "<Video />");
    EXPECT_EQ(readText(ReadCodeOf(1099)), "<PRODUCT_NAME Name=\"\" />");
    // The address waiting for a reboot is still the original one.
    EXPECT_EQ(attributeOf(readText(300), "IPAddress"), "192.168.1.11");
    // The clock.
    accepted(Call::Control, 1005, "<REQUEST_PARAM Time=\"20010102 03:04:05\" TimeZone=\"4800\" />");
    // Only the date part is compared, since the clock keeps running.
    EXPECT_NE(attributeOf(readText(201), "Time").substr(0, 8), "20010102");
    // A simple restore: accepted, nothing reset.
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1096, 0, nullptr), 0);
    ASSERT_TRUE(events.waitReplies(handle, 1096));
    // The restore is answered as success, yet the overlay read below is unchanged.
    EXPECT_FALSE(events.repliesFor(handle, 1096).back().refused());
    EXPECT_EQ(readText(ReadCodeOf(525)), compact(overlay));

    camsim::CameraSnapshot s = camera(0);
    EXPECT_EQ(s.state.title, "AB");
    EXPECT_EQ(s.productName, "");
    EXPECT_EQ(s.language, "zh_cn");
    EXPECT_NE(s.clock.substr(0, 8), "20010102");
    // The counter stays at zero, so the accepted 1096 changed nothing.
    EXPECT_EQ(s.simpleRestores, 0);
    EXPECT_EQ(camera(0).state.faults.ignoreWrites, true);

    // An address change: answered as applied, the camera stays where it was.
    SearchRecord r{};
    // ModifyIPCEx picks the camera by serial and MAC and asks for a new address, mask and gateway.
    std::strcpy(r.serialNumber, "SN0001");
    std::strcpy(r.macAddress, "00:1A:2B:00:00:01");
    std::strcpy(r.ipAddress, "192.168.1.150");
    std::strcpy(r.subnetMask, "255.255.0.0");
    std::strcpy(r.gateway, "192.168.1.254");
    // The call reports success, yet the address, mask and address-change counter stay as they
    // were.
    EXPECT_EQ(IP_NET_DVR_ModifyIPCEx(0, &r, sizeof r, 0), 0);
    s = camera(0);
    EXPECT_EQ(s.state.ip, "192.168.1.11");
    EXPECT_EQ(s.state.mask, "255.255.255.0");
    EXPECT_EQ(s.addressChanges, 0);
    IP_NET_DVR_Logout(handle);
    // After a fresh login the network read still gives the old address, so nothing was kept for a
    // later reboot either.
    handle = loginTo(0);
    const std::string network = readText(300);
    EXPECT_EQ(attributeOf(network, "IPAddress"), "192.168.1.11");
    EXPECT_EQ(attributeOf(network, "Netmask"), "255.255.255.0");

    // A reboot is no write: it still reboots.
    ASSERT_EQ(IP_NET_DVR_RebootDVR(handle), 0);
    // Exactly one reboot: the fault does not block it.
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1; }));
}

TEST_F(ReadBackTest, IgnoreWritesKeepsTheStoredFileAndTheFactoryState)
{
    startWith("ignore-writes");
    const std::string path = scratchFile("vexmund.xml", {'<', 'a', '/', '>'});
    ASSERT_EQ(IP_NET_DVR_SetConfigFile(handle, path.c_str()), 0);
    EXPECT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_DONE) << "the upload is confirmed";
    // No file is kept and its read is refused, though the upload finished as done.
    EXPECT_FALSE(camera(0).configFile.has_value());
    EXPECT_TRUE(read(camsim::ReadStoredConfigFile).refused());
    // A full restore is accepted; the camera restarts as after one but resets nothing.
    accepted(Call::Control, 1099, "<PRODUCT_NAME Name=\"VX\" />");
    ASSERT_EQ(IP_NET_DVR_RestoreConfig(handle), 0);
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1 && camera(0).online; }));
    // The camera rebooted once, yet no full restore was counted and the address is not the factory
    // one.
    EXPECT_EQ(camera(0).fullRestores, 0);
    EXPECT_EQ(camera(0).state.ip, "192.168.1.11") << "not at the factory address";
}

TEST_F(ReadBackTest, NormaliseStoresTheFaultsValue)
{
    // Each entry has the form Root.Attribute=Value. The camera still accepts the write but stores
    // Value in place of what was sent.
    startWith("normalise:Overlay.Transparency=0, normalise:PRODUCT_NAME.Name=Fixed, normalise:Encode.BitRate=512");
    const ReplyRecord reply = request(Call::Set, 525,
                                      "<Overlay Enable=\"1\" Transparency=\"2\"><TitleOverlay Title=\"4142\" /></Overlay>");
    EXPECT_FALSE(reply.refused()) << "still accepted";
    EXPECT_EQ(readText(ReadCodeOf(525)),
              "<Overlay Enable=\"1\" Transparency=\"0\"><TitleOverlay Title=\"4142\" /></Overlay>");
    // Every element that has the attribute takes the value; the live state takes it too.
    accepted(Call::Set, 523,
             "<Encode><EncodeConfig Stream=\"1\" BitRate=\"4096\" /><EncodeConfig Stream=\"2\" BitRate=\"1024\" />"
             "<EncodeConfig Stream=\"2\" /></Encode>");
    // Elements at any depth below Encode that have BitRate take the value. An element without the
    // attribute is left without it.
    EXPECT_EQ(readText(ReadCodeOf(523)), "<Encode><EncodeConfig Stream=\"1\" BitRate=\"512\" /><EncodeConfig "
                                         "Stream=\"2\" BitRate=\"512\" /><EncodeConfig Stream=\"2\" /></Encode>");
    accepted(Call::Control, 1099, "<PRODUCT_NAME Name=\"VX-Custom\" />");
    // The normalised name reaches the live state too, and read 201 reports it as ProductName.
    EXPECT_EQ(readText(ReadCodeOf(1099)), "<PRODUCT_NAME Name=\"Fixed\" />");
    EXPECT_EQ(camera(0).productName, "Fixed");
    EXPECT_EQ(attributeOf(readText(201), "ProductName"), "Fixed");
}

TEST_F(ReadBackTest, FactoryDefaultsAreWhatARestoreReturnsTo)
{
    camsim::FleetSpec fleet = NumberedLabFleet(1);
    fleet.cameras[0].factoryIp = "192.168.1.200";
    fleet.cameras[0].factoryGateway = "192.168.1.254";
    startLab(fleet);
    handle = loginTo(0);
    accepted(Call::Set, 525, "<Overlay><TitleOverlay Title=\"4142\" /></Overlay>");
    accepted(Call::Control, 1099, "<PRODUCT_NAME Name=\"VX-Custom\" />");
    // The defaults show the fleet's factory address and gateway, the factory title, and an empty
    // product name. The writes before the read change none of them.
    EXPECT_EQ(readText(camsim::ReadFactoryDefaults),
              "<FactoryDefaults Title=\"43616d31\" Language=\"zh_cn\" ProductName=\"\" IPAddress=\"192.168.1.200\" "
              "Netmask=\"255.255.255.0\" Gateway=\"192.168.1.254\" User=\"admin\" />");
}

TEST_F(ReadBackTest, StoredFilesReadWithTheirSizeAndCrc)
{
    startWith();
    EXPECT_TRUE(read(camsim::ReadStoredConfigFile).refused()) << "nothing stored yet";
    EXPECT_TRUE(read(camsim::ReadStoredAudioFile).refused());
    const std::vector<uint8_t> config = {'<', 'C', 'o', 'n', 'f', 'i', 'g', ' ', '/', '>'};
    // A size that is not a multiple of 256 KiB.
    const std::vector<uint8_t> audio = pattern(3 * 256 * 1024 + 5, 3);
    ASSERT_EQ(IP_NET_DVR_SetConfigFile(handle, scratchFile("vexmund.xml", config).c_str()), 0);
    ASSERT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_DONE);
    // Clearing the events keeps the second wait from seeing the first upload's done status.
    events.clear();
    ASSERT_EQ(IP_NET_DVR_SetAudioFile(handle, scratchFile("prompt.pcm", audio).c_str()), 0);
    ASSERT_EQ(events.waitStatus(handle, {14, 15}), IP_NET_DVR_EVENT_FILE_DONE);

    // zlib crc32 of the whole file as eight lower-case hex digits with leading zeros. The
    // StoredFile element and the files command both print it in this form.
    auto crc = [](const std::vector<uint8_t>& bytes) {
        char text[16];
        std::snprintf(text, sizeof text, "%08x",
                      static_cast<unsigned>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))));
        return std::string(text);
    };
    EXPECT_EQ(readText(camsim::ReadStoredConfigFile), "<StoredFile Kind=\"config\" Name=\"vexmund.xml\" Size=\"10\" CRC32=\"" +
                                                          crc(config) + "\" />");
    EXPECT_EQ(readText(camsim::ReadStoredAudioFile), "<StoredFile Kind=\"audio\" Name=\"prompt.pcm\" Size=\"" +
                                                         std::to_string(audio.size()) + "\" CRC32=\"" + crc(audio) +
                                                         "\" />");
    // The control command prints the same CRC.
    EXPECT_NE(sim->control("files #0").find("config 10 " + crc(config) + " vexmund.xml"), std::string::npos);
}

TEST_F(ReadBackTest, WrongVersionComesBackAfterAnAcceptedUpgrade)
{
    startWith("wrong-version:V7.7.7.20991231");
    vx::firmware::FmwPackageWriter writer;
    writer.addText(1, "vexmund");
    writer.addText(4, "IPC_HI3516EV300_V5.6.3.20240301_X");
    writer.addText(16, "rootfs");
    // The package has text entries 1, 4 and 16 and one image. Entry 4 carries the version the
    // upgrade is recorded with.
    writer.addImage(0x10, pattern(200000, 7));
    ASSERT_EQ(IP_NET_DVR_Upgrade(handle, scratchFile("new.bin", *writer.build()).c_str()), 0);
    ASSERT_TRUE(events.waitReplies(handle, IP_NET_DVR_UPGRADE_REPLY));
    // The upgrade reply is not refused, and the reboot wait shows the camera installed the package
    // and restarted.
    EXPECT_FALSE(events.repliesFor(handle, IP_NET_DVR_UPGRADE_REPLY).front().refused());
    ASSERT_TRUE(Eventually([&] { return camera(0).reboots == 1 && camera(0).online; }));
    const camsim::CameraSnapshot s = camera(0);
    ASSERT_EQ(s.upgrades.size(), 1u);
    EXPECT_EQ(s.upgrades[0].version, "V5.6.3.20240301") << "the package's version";
    EXPECT_EQ(s.state.firmwareVersion, "V7.7.7.20991231") << "what the camera reports";
    IP_NET_DVR_Logout(handle);
    handle = loginTo(0);
    // After a re-login, read 201 reports the fault's version as FileSystemVersion.
    EXPECT_EQ(attributeOf(readText(201), "FileSystemVersion"), "V7.7.7.20991231");
}

TEST_F(ReadBackTest, AnUnknownReadCodeIsRefused)
{
    startWith();
    // The list holds codes outside every known section, a second root for codes that have only
    // one, and the base of the stored-file range itself. It also has the code one past the audio
    // file, ReadCodeOf(0) and a large code.
    const int unknown[] = {ReadCodeOf(999),         ReadCodeOf(1012),          SecondReadCodeOf(525),
                           SecondReadCodeOf(1096),  camsim::StoredFileReadBase, camsim::ReadStoredAudioFile + 1,
                           ReadCodeOf(0),           0xFFFFFF};
    for (int code : unknown) {
        const ReplyRecord reply = read(code);
        EXPECT_EQ(reply.command(), code);
        EXPECT_TRUE(reply.refused()) << code;
        // Each refusal echoes the code and gives Result -1 with its reason.
        EXPECT_EQ(attributeOf(reply.text, "Code"), std::to_string(code));
        EXPECT_EQ(attributeOf(reply.text, "Result"), "-1");
        EXPECT_EQ(attributeOf(reply.text, "Reason"), "unknown read code");
    }
    // A code that takes any document has no root to show before it accepted one.
    EXPECT_TRUE(read(ReadCodeOf(1201)).refused());
    accepted(Call::Set, 1201, "<Anything Value=\"1\" />");
    // Once a document is accepted, a read returns it unchanged.
    EXPECT_EQ(readText(ReadCodeOf(1201)), "<Anything Value=\"1\" />");
}

TEST_F(ReadBackTest, TheDocumentLogListsEveryRead)
{
    startWith();
    accepted(Call::Set, 525, "<Overlay><TitleOverlay Title=\"4142\" /></Overlay>");
    readText(ReadCodeOf(525));
    accepted(Call::Set, 227, "<MiscConfig Language=\"en_us\" />");
    readText(ReadCodeOf(227));
    read(ReadCodeOf(999));
    const std::vector<camsim::ReceivedDocument> documents = camera(0).documents;
    // Five entries: each write and each read, the refused read included, in arrival order.
    ASSERT_EQ(documents.size(), 5u);
    const int codes[] = {525, ReadCodeOf(525), 227, ReadCodeOf(227), ReadCodeOf(999)};
    for (size_t i = 0; i < documents.size(); ++i)
        EXPECT_EQ(documents[i].code, codes[i]) << i;
    // Reads are logged as GetConfig calls, both accepted and answered.
    EXPECT_EQ(documents[1].call, wire::CallKind::GetConfig);
    EXPECT_TRUE(documents[1].accepted && documents[1].answered);
    EXPECT_FALSE(documents[4].accepted);
    std::ostringstream expected;
    // The output is 'ok', then one line per document with its code, verdict and text. Reads carry
    // no text, which leaves a trailing space after the verdict.
    expected << "ok\n525 accepted <Overlay><TitleOverlay Title=\"4142\" /></Overlay>\n"
             << ReadCodeOf(525) << " accepted \n227 accepted <MiscConfig Language=\"en_us\" />\n"
             << ReadCodeOf(227) << " accepted \n"
             << ReadCodeOf(999) << " refused \n";
    EXPECT_EQ(sim->control("documents #0"), expected.str());
}

TEST_F(ReadBackTest, TheNetworkDocumentCarriesTheAllNetworkState)
{
    camsim::FleetSpec fleet = NumberedLabFleet(1);
    fleet.cameras[0].allNetSupported = true;
    fleet.cameras[0].allNetEnabled = true;
    startLab(fleet);
    handle = loginTo(0);
    // The fleet spec enables the feature, so read 300 shows 1.
    EXPECT_EQ(attributeOf(readText(300), "AllNetConnectEnable"), "1");
    accepted(Call::Set, 325, "<LANConfig IPAddress=\"192.168.1.11\" AllNetConnectEnable=\"0\" />");
    EXPECT_EQ(attributeOf(readText(300), "AllNetConnectEnable"), "0") << "the setting waiting for the reboot";
    // Both the network read and the 325 section read show the new value before any reboot.
    EXPECT_EQ(attributeOf(readText(ReadCodeOf(325)), "AllNetConnectEnable"), "0");
}

} // namespace
} // namespace vx::netsdk::test

// Fleet files, fault lists, the shipped default fleet and the text codecs of the simulator.

#include "camsim/Fleet.h"
#include "camsim/TextCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vx::camsim {
namespace {

TEST(DefaultFleet, HoldsTheDevicesTheDemoNeeds)
{
    const FleetSpec fleet = DefaultFleet();
    ASSERT_EQ(fleet.cameras.size(), 18u);
    ASSERT_EQ(fleet.adapters.size(), 1u);
    EXPECT_EQ(fleet.adapters[0].addresses.front(), (std::pair<std::string, std::string>{"192.168.1.3", "255.255.255.0"}));
    EXPECT_EQ(fleet.localHost, "192.168.1.3");

    std::map<std::string, std::set<std::string>> serialsByAddress;
    std::set<std::string> serials, platforms;
    int recorders = 0, decoders = 0, withoutCloudId = 0, allNet = 0, noAllNet = 0, chineseTitles = 0;
    std::set<std::string> onvifOnly, macs;
    for (const CameraSpec& c : fleet.cameras) {
        macs.insert(c.mac);
        // ONVIF-only cameras are checked for their audio codec and subnet, then left out of the
        // SDK-search tallies below.
        if (c.speaksOnvif && !c.speaksSdk) {
            onvifOnly.insert(c.serial);
            // Their RTSP streams: H.265 with AAC on one, H.264 with G.711 on the other.
            EXPECT_EQ(c.onvif.audio, c.serial == "VX2401000017" ? AudioCodec::Aac : AudioCodec::Pcmu) << c.serial;
            EXPECT_EQ(c.ip.rfind("192.168.1.", 0), 0u) << c.ip << ": on the adapter's subnet";
            serials.insert(c.serial);
            continue; // the rest describes what the SDK's search shows
        }
        EXPECT_TRUE(c.speaksSdk || c.speaksOnvif);
        serialsByAddress[c.ip].insert(c.serial);
        serials.insert(c.serial);
        platforms.insert(c.firmwareIdentify);
        // Recorders and decoders are counted by the substrings "NVR" and "DEC" in the type, so a
        // type holding both would count as both.
        recorders += c.type.find("NVR") != std::string::npos;
        decoders += c.type.find("DEC") != std::string::npos;
        // The single camera without a cloud id must still give this answer when its cloud id is
        // asked for.
        if (c.cloudId.empty()) {
            ++withoutCloudId;
            EXPECT_EQ(c.cloudIdAnswer, "ABCD1234.xyz");
        }
        (c.allNetSupported ? allNet : noAllNet) += 1;
        // Titles are kept in GBK, so a first byte of 0x81 or more starts a double-byte character
        // and counts the title as Chinese.
        chineseTitles += !c.title.empty() && static_cast<unsigned char>(c.title[0]) >= 0x81;
    }
    EXPECT_EQ(serials.size(), 18u);
    EXPECT_EQ(macs.size(), 18u);
    EXPECT_EQ(onvifOnly, (std::set<std::string>{"VX2401000017", "VX2401000018"}));
    int sharedAddresses = 0;
    // Only addresses owned by exactly two serial numbers are counted; exactly one such address
    // must exist.
    for (const auto& [ip, owners] : serialsByAddress)
        sharedAddresses += owners.size() == 2;
    EXPECT_EQ(sharedAddresses, 1) << "two cameras with one address and different serial numbers";
    EXPECT_EQ(recorders, 1);
    EXPECT_EQ(decoders, 1);
    EXPECT_EQ(withoutCloudId, 1);
    EXPECT_GT(allNet, 0);
    EXPECT_GT(noAllNet, 0);
    EXPECT_GE(platforms.size(), 2u);
    EXPECT_GT(chineseTitles, 10);
}

TEST(FleetFile, ParsesEveryKey)
{
    // The first camera sets every key. The other two show how the protocols line decides which
    // interfaces a camera speaks.
    const char* text = R"(# a lab
localhost = 10.1.1.2
[adapter lan1]
description = 有线网卡
address = 10.1.1.2 255.255.0.0
address = 10.2.1.2 255.255.255.0
gateway = 10.1.1.1
[adapter lan2]
address = 172.16.0.2 255.255.0.0
[camera]
serial = S-1
type = IPC-X
mac = AA:BB:CC:00:00:01
ip = 10.1.1.50
mask = 255.255.0.0
gateway = 10.1.1.1
port = 9000
factory-ip = 192.168.0.123
all-network = on
cloud-id = C1
cloud-id-answer = C1.long
firmware = V1
platform = P1
title = 门口
user = root
password = pw
adapters = lan1, lan2
reboot-ms = 500
play-value = 3
faults = refuse-code:325, delay:100, answer-twice
protocols = sdk, onvif
[camera]
mac = AA:BB:CC:00:00:02
ip = 10.1.1.51
protocols = onvif
[camera]
mac = AA:BB:CC:00:00:03
ip = 10.1.1.52
)";
    FleetSpec fleet;
    std::string error;
    ASSERT_TRUE(ParseFleet(text, fleet, error)) << error;
    ASSERT_EQ(fleet.adapters.size(), 2u);
    std::string description;
    // The adapter description is stored in GBK, so it is converted back to UTF-8 before the
    // comparison.
    ASSERT_TRUE(GbkToUtf8(fleet.adapters[0].description, description));
    EXPECT_EQ(description, "有线网卡");
    EXPECT_EQ(fleet.adapters[0].addresses.size(), 2u);
    // An adapter without a description line takes its section name.
    EXPECT_EQ(fleet.adapters[1].description, "lan2");
    const CameraSpec& c = fleet.cameras.at(0);
    EXPECT_EQ(c.port, 9000);
    EXPECT_EQ(c.factoryIp, "192.168.0.123");
    // "all-network = on" sets both the supported and the enabled flag.
    EXPECT_TRUE(c.allNetSupported && c.allNetEnabled);
    EXPECT_EQ(c.cloudIdAnswer, "C1.long");
    EXPECT_EQ(c.user, "root");
    EXPECT_EQ(c.adapters, (std::vector<std::string>{"lan1", "lan2"}));
    EXPECT_EQ(c.rebootMs, 500u);
    EXPECT_EQ(c.playValue, 3);
    EXPECT_TRUE(c.faults.answerTwice);
    EXPECT_EQ(c.faults.refuseCodes, std::set<int>{325});
    EXPECT_EQ(c.faults.delayMs, 100u);
    EXPECT_EQ(c.title, "\xc3\xc5\xbf\xda") << "kept in GBK";
    ASSERT_EQ(fleet.cameras.size(), 3u);
    // The second camera lists only onvif. The third has no protocols line and ends up with SDK
    // only.
    const std::pair<bool, bool> faces[] = {{true, true}, {false, true}, {true, false}}; // sdk, onvif
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fleet.cameras[i].speaksSdk, faces[i].first) << i;
        EXPECT_EQ(fleet.cameras[i].speaksOnvif, faces[i].second) << i;
    }
}

// Errors about a single line name it: port 70000 does not fit 16 bits, "1.2.3" has three parts,
// and the serial is 34 characters long. Errors found only at the end of a section, such as a
// missing ip or an unknown adapter, are checked by their words instead.
TEST(FleetFile, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[camera]\nmac = 1\nip = 1.2.3.4\nport = 70000\n", "line 4"},
        {"[camera]\nmac = 1\nip = 1.2.3\n", "line 3"},
        {"[camera\n", "line 1"},
        {"[router]\n", "line 1"},
        {"[camera]\nfaults = explode\n", "line 2"},
        {"[camera]\nserial = 0123456789012345678901234567890123\n", "line 2"},
        {"[camera]\nmac = 1\n", "ip are required"},
        {"[camera]\nmac = 1\nip = 1.2.3.4\nadapters = nowhere\n", "unknown adapter"},
        {"localhost = 1.2.3.4\njunk\n", "line 2"},
        {"[camera]\nprotocols = onvif, rtsp\n", "line 2"},
        {"[camera]\nprotocols = \n", "line 2"},
        {"[camera]\naudio = MP3\n", "line 2"},
    };
    for (const Case& c : cases) {
        FleetSpec fleet;
        std::string error;
        EXPECT_FALSE(ParseFleet(c.text, fleet, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Formatting a set of faults and parsing the result must give the same faults back. Flag faults
// refuse an argument, "none" gives the default Faults, and silent-code and delay need a number.
TEST(Faults, FormatAndParseAgree)
{
    Faults faults;
    faults.refuseLogin = true;
    faults.silentCodes = {1012, 500};
    faults.delayMs = 250;
    faults.refuseAddress = true;
    faults.keepAddress = true;
    faults.silentReboot = true;
    faults.rtspRefuse = faults.rtspStall = faults.rtspBadSdp = true;
    Faults back;
    ASSERT_TRUE(ParseFaults(FormatFaults(faults), back));
    EXPECT_EQ(back, faults);
    EXPECT_NE(FormatFaults(faults).find("silent-reboot"), std::string::npos);
    EXPECT_NE(FormatFaults(faults).find("rtsp-refuse,rtsp-stall,rtsp-bad-sdp"), std::string::npos);
    EXPECT_FALSE(ParseFaults("rtsp-stall:2", back));
    EXPECT_FALSE(ParseFaults("silent-reboot:1", back));
    ASSERT_TRUE(ParseFaults("none", back));
    EXPECT_EQ(back, Faults{});
    EXPECT_FALSE(ParseFaults("silent-code:abc", back));
    EXPECT_FALSE(ParseFaults("delay", back));
}

// normalise takes Section.Key=Value and the value may be empty. Values are turned into GBK when
// parsed and back into UTF-8 when formatted. Formatting joins the entries with bare commas, even
// though the input had spaces after them.
TEST(Faults, ReadBackFaultsRoundTrip)
{
    Faults faults;
    ASSERT_TRUE(ParseFaults("ignore-writes, wrong-version:V9.9.9.20990101, normalise:Overlay.Transparency=0,"
                            "normalise:PRODUCT_NAME.Name=大门 B, normalise:Overlay.Title=",
                            faults));
    EXPECT_TRUE(faults.ignoreWrites);
    EXPECT_EQ(faults.wrongVersion, "V9.9.9.20990101");
    ASSERT_EQ(faults.normalise.size(), 3u);
    EXPECT_EQ(faults.normalise[0], (Normalisation{"Overlay", "Transparency", "0"}));
    std::string gbk;
    ASSERT_TRUE(Utf8ToGbk("大门 B", gbk));
    EXPECT_EQ(faults.normalise[1], (Normalisation{"PRODUCT_NAME", "Name", gbk})) << "values are kept in GBK";
    EXPECT_EQ(faults.normalise[2], (Normalisation{"Overlay", "Title", ""}));
    EXPECT_EQ(FormatFaults(faults), "ignore-writes,wrong-version:V9.9.9.20990101,normalise:Overlay.Transparency=0,"
                                    "normalise:PRODUCT_NAME.Name=大门 B,normalise:Overlay.Title=");
    Faults back;
    ASSERT_TRUE(ParseFaults(FormatFaults(faults), back));
    EXPECT_EQ(back, faults);

    // Each string is refused for one of three reasons: a missing or empty part, an argument on a
    // flag, or a blank inside a name.
    for (const char* bad : {"wrong-version", "wrong-version:", "ignore-writes:1", "normalise", "normalise:Overlay",
                            "normalise:Overlay.Transparency", "normalise:.Transparency=0", "normalise:Overlay.=0",
                            "normalise:Over lay.Transparency=0", "normalise:Overlay=0.x"})
        EXPECT_FALSE(ParseFaults(bad, back)) << bad;
}

// The onvif-fault entries gather into a set of action names. onvif-clock takes signed seconds, and
// an offset as large as 999999999 is refused.
TEST(Faults, OnvifFaultsRoundTrip)
{
    Faults faults;
    ASSERT_TRUE(ParseFaults("onvif-unauthorized, onvif-silent, onvif-fault:GetDeviceInformation, onvif-huge-reply,"
                            "onvif-deep-reply, onvif-foreign-xaddr, onvif-clock:-3600, onvif-fault:SystemReboot, ignore-writes",
                            faults));
    EXPECT_TRUE(faults.onvifUnauthorized && faults.onvifSilent && faults.onvifHugeReply && faults.onvifDeepReply &&
                faults.onvifForeignXAddr && faults.ignoreWrites);
    EXPECT_EQ(faults.onvifFaultActions, (std::set<std::string>{"GetDeviceInformation", "SystemReboot"}));
    EXPECT_EQ(faults.onvifClockOffsetS, -3600);
    Faults back;
    ASSERT_TRUE(ParseFaults(FormatFaults(faults), back));
    EXPECT_EQ(back, faults);
    for (const char* bad : {"onvif-fault", "onvif-fault:", "onvif-fault:Get Users", "onvif-clock", "onvif-clock:soon",
                            "onvif-clock:999999999", "onvif-silent:1"})
        EXPECT_FALSE(ParseFaults(bad, back)) << bad;
}

// Encoding writes two lower-case hex digits per byte, and decoding accepts either case. An empty
// input decodes to nothing and succeeds, while an odd length or a non-hex digit fails.
TEST(HexTitle, EncodesLowerCaseAndDecodesEitherCase)
{
    EXPECT_EQ(EncodeHexTitle("AB"), "4142");
    EXPECT_EQ(EncodeHexTitle("\xc4\xe3"), "c4e3");
    std::string bytes;
    ASSERT_TRUE(DecodeHexTitle("C4E3", bytes));
    EXPECT_EQ(bytes, "\xc4\xe3");
    ASSERT_TRUE(DecodeHexTitle("", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(DecodeHexTitle("414", bytes)) << "odd length";
    EXPECT_FALSE(DecodeHexTitle("4g", bytes)) << "not a hex digit";
}

} // namespace
} // namespace vx::camsim

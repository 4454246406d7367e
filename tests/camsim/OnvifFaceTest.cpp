// The simulator's ONVIF face over its sockets: WS-Discovery, the device service and what each
// call does to the camera (seen in the control channel's `state`), the credentials rule, the
// faults, and many keep-alive clients beside idle ones.

#include "camsim/Simulator.h"
#include "platform/NetGuard.h"
#include "tests/camsim/OnvifWire.h"
#include "tests/netsdk/SdkEvents.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace vx::camsim {
namespace {

using namespace vx::camsim::test;
using netsdk::test::Eventually;

// #0 SDK only, B1 both faces, O2 and O3 ONVIF only.
constexpr const char* LabFleet = R"(localhost = 192.168.5.2
[adapter eth0]
address = 192.168.5.2 255.255.255.0
[camera]
serial = S0
mac = 02:00:00:00:05:00
ip = 192.168.5.10
[camera]
serial = B1
mac = 02:00:00:00:05:01
ip = 192.168.5.11
protocols = sdk, onvif
title = 大门
[camera]
serial = O2
mac = 02:00:00:00:05:02
ip = 192.168.5.12
protocols = onvif
title = Lobby
platform = SSC335
firmware = V1.0.0
factory-ip = 192.168.5.123
factory-gateway = 192.168.5.1
reboot-ms = 200
password = secret
[camera]
serial = O3
mac = 02:00:00:00:05:03
ip = 192.168.5.13
protocols = onvif
reboot-ms = 200
)";

// Each test builds its own simulator through start(). The helpers below read camera state through
// the control channel and send one SOAP request per connection.
class OnvifFace : public ::testing::Test {
protected:
    // Runs before each test, so every socket the simulator opens falls under the loopback-only
    // guard.
    void SetUp() override { vx::platform::SetNetGuardLoopbackOnly(true); }

    // Parses the fleet text and starts the simulator. An ASSERT failing here only returns from
    // start, so the test body keeps running with a null or stopped simulator.
    void start(const std::string& fleetText = LabFleet)
    {
        FleetSpec fleet;
        std::string error;
        ASSERT_TRUE(ParseFleet(fleetText, fleet, error)) << error;
        simulator = std::make_unique<Simulator>(std::move(fleet));
        ASSERT_TRUE(simulator->start(error)) << error;
    }
    // Sends "state <serial>" on the control channel. value() then picks one key out of that reply.
    // Each call fetches the state again, so a value is current at the moment it is read.
    std::string state(const std::string& camera) { return simulator->control("state " + camera); }
    std::string value(const std::string& camera, const std::string& key) { return StateValue(state(camera), key); }
    // The camera's device-service URL comes from its state, not from the fleet address, because
    // the service listens on loopback.
    std::string url(const std::string& camera) { return value(camera, "onvif-address"); }
    // The simulator's ONVIF address has the form host:port. The discovery port is the number after
    // the first colon.
    uint16_t discoveryPort()
    {
        const std::string address = simulator->onvifAddress();
        return static_cast<uint16_t>(std::stoi(address.substr(address.find(':') + 1)));
    }
    // The default password is the one the cameras without a password line accept, as the O3 and K
    // cameras show. Tests against O2 pass "secret".
    Token token(const std::string& password = "739105") { return Token{"admin", password, {}, {}}; }
    // Posts one device-service request on a fresh connection. If the request fails, the EXPECT
    // records it and an empty reply comes back, so the test still goes on to its later checks.
    HttpReply call(const std::string& camera, const std::string& action, const std::string& inner = {},
                   const std::optional<Token>& credentials = std::nullopt)
    {
        const std::optional<HttpReply> reply = PostOnce(url(camera), DeviceRequest(action, inner, credentials));
        EXPECT_TRUE(reply) << action << " to " << camera;
        return reply.value_or(HttpReply{});
    }
    // A credentials failure is an HTTP 400 whose fault carries exactly one subcode,
    // ter:NotAuthorized.
    void expectNotAuthorized(const HttpReply& reply, const std::string& what)
    {
        EXPECT_EQ(reply.status, 400) << what;
        EXPECT_EQ(FaultSubcodes(reply.body), std::vector<std::string>{"ter:NotAuthorized"}) << what << "\n" << reply.body;
    }

    std::unique_ptr<Simulator> simulator;
};

TEST_F(OnvifFace, DiscoveryAnswersEveryOnlineOnvifCameraWithItsOwnAddress)
{
    start();
    // S0 is missing because it speaks only the SDK. The values are each camera's MAC with the
    // colons taken out.
    const std::map<std::string, std::string> macs = {
        {"B1", "020000000501"}, {"O2", "020000000502"}, {"O3", "020000000503"}};
    std::map<std::string, std::string> endpointByXAddr;
    for (const auto& [serial, mac] : macs)
        endpointByXAddr[url(serial)] = "urn:uuid:5643534d-0000-1000-8000-" + mac;
    ASSERT_EQ(endpointByXAddr.size(), 3u) << "an XAddr per camera";

    // One probe must bring three ProbeMatches messages, one from each online ONVIF camera (B1, O2
    // and O3).
    const std::vector<std::string> answers =
        Probe(discoveryPort(), {ProbeMessage("urn:uuid:probe-1", "dn:NetworkVideoTransmitter")}, 3);
    ASSERT_EQ(answers.size(), 3u);
    std::set<std::string> seen;
    for (const std::string& answer : answers) {
        EXPECT_EQ(ElementText(answer, "RelatesTo"), "urn:uuid:probe-1");
        EXPECT_EQ(ElementText(answer, "Action"), "http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches");
        EXPECT_EQ(ElementTexts(answer, "ProbeMatch").size(), 1u) << "one camera per message";
        const std::string xaddr = ElementText(answer, "XAddrs");
        ASSERT_TRUE(endpointByXAddr.count(xaddr)) << xaddr;
        EXPECT_EQ(ElementText(answer, "Address"), endpointByXAddr[xaddr]);
        EXPECT_EQ(ElementText(answer, "Types"), "dn:NetworkVideoTransmitter tds:Device");
        EXPECT_NE(ElementText(answer, "Scopes").find("onvif://www.onvif.org/location/"), std::string::npos);
        seen.insert(xaddr);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NE(answers[0].find("onvif://www.onvif.org/name/"), std::string::npos);

    // Offline cameras are silent; which probes match is decided by their types and scopes.
    ASSERT_EQ(simulator->control("offline O3"), "ok");
    // Empty types or scopes match every camera. A type list matches only when the camera has every
    // type in it. A name scope is compared in percent-encoded UTF-8, as the second name case shows
    // for B1's title.
    struct Case {
        std::string types, scopes;
        std::set<std::string> cameras;
    } cases[] = {
        {"", "", {"B1", "O2"}},
        {"tds:Device", "", {"B1", "O2"}},
        {"dn:NetworkVideoTransmitter tds:Device", "", {"B1", "O2"}},
        {"dn:Printer", "", {}},
        {"", "onvif://www.onvif.org/name/Lobby", {"O2"}},
        {"", "onvif://www.onvif.org/name/%E5%A4%A7%E9%97%A8", {"B1"}},
        {"", "onvif://www.onvif.org/location/la", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh message ID, so answers left over from earlier probes are filtered
        // out by RelatesTo.
        const std::string id = "urn:uuid:case-" + std::to_string(++n);
        // A probe that matches everything follows, so that the end of the answers is known.
        const std::vector<std::string> got =
            Probe(discoveryPort(), {ProbeMessage(id, c.types, c.scopes), ProbeMessage(id + "-all", "")}, 2);
        std::set<std::string> cameras;
        for (const std::string& answer : got)
            if (ElementText(answer, "RelatesTo") == id)
                for (const char* serial : {"B1", "O2", "O3"})
                    if (ElementText(answer, "XAddrs") == url(serial))
                        cameras.insert(serial);
        EXPECT_EQ(cameras, c.cameras) << "types '" << c.types << "' scopes '" << c.scopes << "'";
    }

    // A probe sent twice (its repetition) is answered once per camera.
    const std::vector<std::string> repeated = Probe(
        discoveryPort(),
        {ProbeMessage("urn:uuid:twice", ""), ProbeMessage("urn:uuid:twice", ""), ProbeMessage("urn:uuid:twice-end", "")},
        2);
    // The duplicate message ID is answered once per camera, so the two online cameras give 2
    // answers and not 4.
    EXPECT_EQ(std::count_if(repeated.begin(), repeated.end(),
                            [](const std::string& answer) { return ElementText(answer, "RelatesTo") == "urn:uuid:twice"; }),
              2)
        << "B1 and O2, once each";
}

TEST_F(OnvifFace, OpenCallsNeedNoCredentialsAndTheOthersDo)
{
    start();
    const HttpReply clock = call("O2", "GetSystemDateAndTime");
    ASSERT_EQ(clock.status, 200) << clock.body;
    // rfind at position 0 tests that the content type starts with the SOAP media type; parameters
    // may follow.
    EXPECT_EQ(clock.headers.at("content-type").rfind("application/soap+xml", 0), 0u);
    const std::string utc = ElementText(clock.body, "UTCDateTime");
    // The state's onvif-clock is "YYYY-MM...". stoi drops the leading zero of the month so that it
    // matches the unpadded Month element.
    EXPECT_EQ(ElementText(utc, "Year") + "-" + ElementText(utc, "Month"),
              value("O2", "onvif-clock").substr(0, 4) + "-" + std::to_string(std::stoi(value("O2", "onvif-clock").substr(5, 2))));
    EXPECT_EQ(ElementText(clock.body, "DateTimeType"), "Manual");
    for (const char* action : {"GetCapabilities", "GetServices"}) {
        const HttpReply reply = call("O2", action);
        EXPECT_EQ(reply.status, 200) << action;
        EXPECT_EQ(ElementText(reply.body, "XAddr"), url("O2")) << action;
    }
    expectNotAuthorized(call("O2", "GetDeviceInformation"), "no token");
    const HttpReply info = call("O2", "GetDeviceInformation", {}, token("secret"));
    ASSERT_EQ(info.status, 200) << info.body;
    EXPECT_EQ(ElementText(info.body, "SerialNumber"), "O2");
    EXPECT_EQ(ElementText(info.body, "FirmwareVersion"), "V1.0.0");
    EXPECT_EQ(ElementText(info.body, "HardwareId"), "SSC335");
    // GetDNS passes the credentials check before it is refused as unsupported, so it counts as
    // authorized.
    const HttpReply unknown = call("O2", "GetDNS", {}, token("secret"));
    EXPECT_EQ(unknown.status, 500);
    EXPECT_EQ(FaultSubcodes(unknown.body), std::vector<std::string>{"ter:ActionNotSupported"});
    // Authorized are the GetDeviceInformation with a token and GetDNS; refused is the tokenless
    // call. The open calls (date and time, capabilities, services) are counted in neither.
    EXPECT_EQ(value("O2", "onvif-calls-authorized"), "2");
    EXPECT_EQ(value("O2", "onvif-calls-refused"), "1");
}

TEST_F(OnvifFace, CredentialsAreAFreshDigestWithinTheCamerasWindow)
{
    start();
    struct Case {
        const char* what;
        Token token;
        int status;
    } cases[] = {
        {"right password", {"admin", "secret", {}, {}}, 200},
        {"wrong password", {"admin", "739105", {}, {}}, 400},
        {"wrong user", {"root", "secret", {}, {}}, 400},
        {"created ten minutes ago", {"admin", "secret", {}, UtcNow(-600)}, 400},
        {"created ten minutes ahead", {"admin", "secret", {}, UtcNow(600)}, 400},
        {"created two minutes ago", {"admin", "secret", {}, UtcNow(-120)}, 200},
    };
    for (const Case& c : cases) {
        const HttpReply reply = call("O2", "GetNetworkInterfaces", {}, c.token);
        if (c.status == 200) {
            EXPECT_EQ(reply.status, 200) << c.what << "\n" << reply.body;
        } else {
            expectNotAuthorized(reply, c.what);
        }
    }
    // The same token twice: the nonce is taken once.
    const std::string once = DeviceRequest("GetNetworkInterfaces", {}, Token{"admin", "secret", "fixed-nonce", UtcNow()});
    EXPECT_EQ(PostOnce(url("O2"), once)->status, 200);
    expectNotAuthorized(*PostOnce(url("O2"), once), "replayed nonce");
    // A password in clear text is not taken.
    std::string plain = DeviceRequest("GetNetworkInterfaces", {}, token("secret"));
    // "#PasswordDigest" is 15 characters long, so only the type suffix is swapped and the rest of
    // the token stays as it was.
    plain.replace(plain.find("#PasswordDigest"), 15, "#PasswordText");
    expectNotAuthorized(*PostOnce(url("O2"), plain), "password text");
    // Authorized: right password, two minutes ago, and the first fixed-nonce post, which makes 3.
    // Refused: four bad cases, the replay and the clear text, which makes 6.
    EXPECT_EQ(value("O2", "onvif-calls-authorized"), "3");
    EXPECT_EQ(value("O2", "onvif-calls-refused"), "6");
}

TEST_F(OnvifFace, NetworkSettingsTakeEffectWithTheReboot)
{
    start();
    const HttpReply interfaces = call("O2", "GetNetworkInterfaces", {}, token("secret"));
    EXPECT_EQ(ElementText(interfaces.body, "Address"), "192.168.5.12") << "the fleet address, not the loopback URL";
    EXPECT_EQ(ElementText(interfaces.body, "PrefixLength"), "24");
    EXPECT_EQ(ElementText(interfaces.body, "HwAddress"), "02:00:00:00:05:02");
    EXPECT_EQ(ElementText(interfaces.body, "DHCP"), "false");

    auto setting = [](const std::string& token, const std::string& address, const std::string& prefix) {
        return "<tds:InterfaceToken>" + token + "</tds:InterfaceToken><tds:NetworkInterface><tt:Enabled>true</tt:Enabled>"
               "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Manual><tt:Address>" + address + "</tt:Address><tt:PrefixLength>" +
               prefix + "</tt:PrefixLength></tt:Manual><tt:DHCP>false</tt:DHCP></tt:IPv4></tds:NetworkInterface>";
    };
    struct Bad {
        std::string token, address, prefix, subcode;
    } bad[] = {
        {"eth9", "192.168.5.77", "16", "ter:InvalidNetworkInterface"},
        {"eth0", "300.1.1.1", "16", "ter:InvalidIPv4Address"},
        {"eth0", "192.168.5.77", "0", "ter:InvalidIPv4Address"},
        {"eth0", "192.168.5.77", "sixteen", "ter:InvalidIPv4Address"},
    };
    for (const Bad& b : bad) {
        const HttpReply reply = call("O2", "SetNetworkInterfaces", setting(b.token, b.address, b.prefix), token("secret"));
        EXPECT_EQ(reply.status, 400) << b.address;
        EXPECT_EQ(FaultSubcodes(reply.body), (std::vector<std::string>{"ter:InvalidArgVal", b.subcode})) << reply.body;
    }
    // None of the rejected settings may leave anything pending.
    EXPECT_EQ(value("O2", "pending-network"), "none");

    // A /16 prefix differs from the running /24, so the camera asks for a reboot instead of
    // applying it.
    const HttpReply set = call("O2", "SetNetworkInterfaces", setting("eth0", "192.168.5.77", "16"), token("secret"));
    ASSERT_EQ(set.status, 200) << set.body;
    EXPECT_EQ(ElementText(set.body, "RebootNeeded"), "true");
    const HttpReply gateway = call("O2", "SetNetworkDefaultGateway", "<tds:IPv4Address>192.168.5.254</tds:IPv4Address>",
                                   token("secret"));
    ASSERT_EQ(gateway.status, 200) << gateway.body;
    // The gateway is applied at once, unlike the address.
    EXPECT_EQ(value("O2", "gateway"), "192.168.5.254");
    EXPECT_EQ(ElementText(call("O2", "GetNetworkDefaultGateway", {}, token("secret")).body, "IPv4Address"), "192.168.5.254");
    EXPECT_EQ(value("O2", "ip"), "192.168.5.12") << "not before the reboot";
    // Pending network is shown as "address/prefix gateway" and joins the waiting address with the
    // new gateway.
    EXPECT_EQ(value("O2", "pending-network"), "192.168.5.77/16 192.168.5.254");

    const std::string before = url("O2");
    HttpConnection connection;
    ASSERT_TRUE(connection.connect(before));
    // The reboot request goes over a kept connection, so the test can see the camera close it
    // after answering.
    ASSERT_TRUE(connection.post(DeviceRequest("SystemReboot", {}, token("secret"))));
    HttpReply reboot;
    ASSERT_TRUE(connection.receive(reboot));
    EXPECT_EQ(reboot.status, 200) << reboot.body;
    EXPECT_FALSE(ElementText(reboot.body, "Message").empty());
    EXPECT_TRUE(connection.closedWithin(5000)) << "the camera leaves";
    EXPECT_EQ(value("O2", "reboots"), "1");
    ASSERT_TRUE(Eventually([&] { return value("O2", "online") == "1"; }));
    EXPECT_EQ(value("O2", "ip"), "192.168.5.77");
    EXPECT_EQ(value("O2", "mask"), "255.255.0.0");
    EXPECT_EQ(value("O2", "prefix"), "16");
    EXPECT_EQ(value("O2", "pending-network"), "none");
    // The loopback URL stays the same after the reboot, even though the fleet address has changed.
    EXPECT_EQ(url("O2"), before) << "the service comes back on its port";
    EXPECT_EQ(ElementText(call("O2", "GetNetworkInterfaces", {}, token("secret")).body, "Address"), "192.168.5.77");

    // The settings it runs with already: nothing waits, so no reboot is asked for.
    const HttpReply same = call("O2", "SetNetworkInterfaces", setting("eth0", "192.168.5.77", "16"), token("secret"));
    ASSERT_EQ(same.status, 200) << same.body;
    EXPECT_EQ(ElementText(same.body, "RebootNeeded"), "false");
    EXPECT_EQ(value("O2", "pending-network"), "none");
    // Same address, but prefix 24 differs from the running 16, so the request waits for a reboot
    // again.
    const HttpReply other = call("O2", "SetNetworkInterfaces", setting("eth0", "192.168.5.77", "24"), token("secret"));
    EXPECT_EQ(ElementText(other.body, "RebootNeeded"), "true") << "another prefix waits for the reboot";
    EXPECT_EQ(value("O2", "pending-network"), "192.168.5.77/24 192.168.5.254");
}

TEST_F(OnvifFace, ClockIsSetInUtcAndTokensFollowIt)
{
    start();
    auto dateTime = [](const std::string& type, int y, int mo, int d, int h, int mi, int s) {
        return "<tds:DateTimeType>" + type + "</tds:DateTimeType><tds:DaylightSavings>false</tds:DaylightSavings>"
               "<tds:UTCDateTime><tt:Date><tt:Year>" + std::to_string(y) + "</tt:Year><tt:Month>" + std::to_string(mo) +
               "</tt:Month><tt:Day>" + std::to_string(d) + "</tt:Day></tt:Date><tt:Time><tt:Hour>" + std::to_string(h) +
               "</tt:Hour><tt:Minute>" + std::to_string(mi) + "</tt:Minute><tt:Second>" + std::to_string(s) +
               "</tt:Second></tt:Time></tds:UTCDateTime>";
    };
    // Rejected in order: month 13, 30 February, hour 24, and an NTP type where only Manual is set.
    for (const std::string& bad : {dateTime("Manual", 2031, 13, 3, 4, 5, 6), dateTime("Manual", 2031, 2, 30, 4, 5, 6),
                                   dateTime("Manual", 2031, 2, 3, 24, 5, 6), dateTime("NTP", 2031, 2, 3, 4, 5, 6)}) {
        const HttpReply reply = call("O2", "SetSystemDateAndTime", bad, token("secret"));
        EXPECT_EQ(reply.status, 400) << bad;
        EXPECT_EQ(FaultSubcodes(reply.body).at(0), "ter:InvalidArgVal");
    }
    const HttpReply set = call("O2", "SetSystemDateAndTime", dateTime("Manual", 2031, 2, 3, 4, 5, 6), token("secret"));
    ASSERT_EQ(set.status, 200) << set.body;
    // onvif-clock is ISO-like UTC. Comparing only up to the minute leaves room for the seconds
    // that pass.
    EXPECT_EQ(value("O2", "onvif-clock").substr(0, 17), "2031-02-03T04:05:");
    // 04:05 UTC is shown as 12:05 in a zone eight hours ahead.
    EXPECT_EQ(value("O2", "clock").substr(0, 14), "20310203 12:05") << "local time in the camera's zone (GMT+8)";
    // Tokens are now judged by the camera's clock.
    expectNotAuthorized(call("O2", "GetDeviceInformation", {}, token("secret")), "created by the client's clock");
    // A creation time one minute after the time that was set falls inside the camera's window.
    EXPECT_EQ(call("O2", "GetDeviceInformation", {}, Token{"admin", "secret", {}, "2031-02-03T04:06:00Z"}).status, 200);
    const HttpReply clock = call("O2", "GetSystemDateAndTime");
    EXPECT_EQ(ElementText(ElementText(clock.body, "UTCDateTime"), "Year"), "2031");
}

TEST_F(OnvifFace, FactoryDefaultsSoftKeepTheNetworkHardRestoresIt)
{
    start();
    ASSERT_EQ(call("O2", "SetNetworkDefaultGateway", "<tds:IPv4Address>192.168.5.200</tds:IPv4Address>", token("secret")).status, 200);
    const HttpReply medium = call("O2", "SetSystemFactoryDefault", "<tds:FactoryDefault>Medium</tds:FactoryDefault>", token("secret"));
    // Medium is refused; only Soft and Hard are taken.
    EXPECT_EQ(medium.status, 400);

    ASSERT_EQ(call("O2", "SetSystemFactoryDefault", "<tds:FactoryDefault>Soft</tds:FactoryDefault>", token("secret")).status, 200);
    EXPECT_EQ(value("O2", "simple-restores"), "1");
    EXPECT_EQ(value("O2", "gateway"), "192.168.5.200") << "a soft default keeps the network";
    ASSERT_TRUE(Eventually([&] { return value("O2", "reboots") == "1" && value("O2", "online") == "1"; }))
        << "a factory default reboots the camera";
    EXPECT_EQ(value("O2", "password"), "secret") << "and keeps the users";

    ASSERT_EQ(call("O2", "SetSystemFactoryDefault", "<tds:FactoryDefault>Hard</tds:FactoryDefault>", token("secret")).status, 200);
    EXPECT_EQ(value("O2", "full-restores"), "1");
    // Hard waits with the fleet's factory-ip and factory-gateway at prefix 24, and it is applied
    // by the reboot that follows.
    EXPECT_EQ(value("O2", "pending-network"), "192.168.5.123/24 192.168.5.1");
    ASSERT_TRUE(Eventually([&] { return value("O2", "reboots") == "2" && value("O2", "online") == "1"; }));
    EXPECT_EQ(value("O2", "ip"), "192.168.5.123");
    EXPECT_EQ(value("O2", "gateway"), "192.168.5.1");
    // A hard default leaves only the admin user.
    EXPECT_EQ(value("O2", "users"), "admin");
}

TEST_F(OnvifFace, FirmwareImagesAreCheckedKeptAsChecksumsAndInstalled)
{
    start();
    HttpReply start = call("O2", "StartFirmwareUpgrade", {}, token("secret"));
    ASSERT_EQ(start.status, 200) << start.body;
    const std::string uri = ElementText(start.body, "UploadUri");
    // The upload URI must start with the camera's own scheme, host and port, that is everything
    // before "/onvif/".
    EXPECT_EQ(uri.rfind(url("O2").substr(0, url("O2").find("/onvif/")), 0), 0u) << uri;
    EXPECT_EQ(ElementText(start.body, "UploadDelay"), "PT0S");
    EXPECT_EQ(ElementText(start.body, "ExpectedDownTime").front(), 'P');
    const std::string path = uri.substr(uri.find("/onvif/"));

    // A body with another package header. Its size is 41 header bytes plus 5000, which is 5041, so
    // the recorded upload starts with "5041 ".
    const std::string foreign = "ZKWFMW22 a package for the SDK's cameras\n" + std::string(5000, 'x');
    std::optional<HttpReply> refused = PostOnce(url("O2"), foreign, path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(FaultSubcodes(refused->body), (std::vector<std::string>{"ter:InvalidArgVal", "ter:InvalidFirmware"}));
    EXPECT_EQ(value("O2", "onvif-upload").substr(0, 5), std::to_string(foreign.size()) + " ");
    EXPECT_NE(value("O2", "onvif-upload").find(" refused "), std::string::npos);
    // The upload URI is used up by the refused image; a second post to it gets 403.
    EXPECT_EQ(PostOnce(url("O2"), foreign, path)->status, 403) << "one image per StartFirmwareUpgrade";

    start = call("O2", "StartFirmwareUpgrade", {}, token("secret"));
    std::string image = "ONVIF-TEST-FIRMWARE V9.8.7\n";
    // Filler bytes follow the version header until the image reaches 300000 bytes.
    for (int i = 0; image.size() < 300000; ++i)
        image += static_cast<char>(i * 7919 % 251);
    char crc[16];
    // The CRC-32 is written as eight lowercase hex digits, the form the state's onvif-upload
    // record uses.
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(image.data()), static_cast<uInt>(image.size())));
    const std::string newPath = ElementText(start.body, "UploadUri").substr(uri.find("/onvif/"));
    std::optional<HttpReply> accepted = PostOnce(url("O2"), image, newPath);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200) << accepted->body;
    // onvif-upload records "size crc verdict version".
    EXPECT_EQ(value("O2", "onvif-upload"), std::to_string(image.size()) + " " + crc + " accepted V9.8.7");
    EXPECT_NE(simulator->control("upgrades O2").find("accepted " + std::to_string(image.size()) + " V9.8.7"), std::string::npos);
    // Installing the image reboots the camera and brings it back with the version from the image's
    // header.
    ASSERT_TRUE(Eventually([&] { return value("O2", "firmware") == "V9.8.7" && value("O2", "online") == "1"; }))
        << state("O2");
    EXPECT_EQ(value("O2", "reboots"), "1");
    EXPECT_EQ(ElementText(call("O2", "GetDeviceInformation", {}, token("secret")).body, "FirmwareVersion"), "V9.8.7");
}

// The HTTP upgrade is offered in both capability answers, unless a fault takes it away
// (StartFirmwareUpgrade is then no action of the camera) or moves the upload outside loopback.
TEST_F(OnvifFace, HttpFirmwareUpgradeIsOfferedUnlessAFaultSaysOtherwise)
{
    start();
    const struct {
        const char* faults;
        const char* offered;   // "true" or "false", in both answers
        int startStatus;       // StartFirmwareUpgrade's HTTP status
        bool loopbackUpload;   // the UploadUri names the camera's own loopback port
    } cases[] = {
        {"none", "true", 200, true},
        {"onvif-no-upgrade", "false", 500, false},
        {"onvif-foreign-upload", "true", 200, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.faults);
        // Each "faults" command replaces O3's fault set, so "none" clears it and the cases do not
        // add up.
        ASSERT_EQ(simulator->control(std::string("faults O3 ") + item.faults), "ok");
        EXPECT_EQ(ElementText(call("O3", "GetCapabilities").body, "HttpFirmwareUpgrade"), item.offered);
        const std::string services =
            call("O3", "GetServices", "<tds:IncludeCapability>true</tds:IncludeCapability>").body;
        EXPECT_NE(services.find(std::string("HttpFirmwareUpgrade=\"") + item.offered + "\""), std::string::npos)
            << services;
        // Without IncludeCapability the services answer carries no capability attributes at all.
        EXPECT_EQ(call("O3", "GetServices", "<tds:IncludeCapability>false</tds:IncludeCapability>").body.find(
                      "HttpFirmwareUpgrade"),
                  std::string::npos);
        const HttpReply started = call("O3", "StartFirmwareUpgrade", {}, token());
        EXPECT_EQ(started.status, item.startStatus) << started.body;
        if (item.startStatus != 200) {
            EXPECT_EQ(FaultSubcodes(started.body), std::vector<std::string>{"ter:ActionNotSupported"});
            continue;
        }
        const std::string uri = ElementText(started.body, "UploadUri");
        const std::string own = url("O3").substr(0, url("O3").find("/onvif/"));
        EXPECT_EQ(uri.rfind(own, 0) == 0, item.loopbackUpload) << uri;
        if (!item.loopbackUpload) {
            // With onvif-foreign-upload, the URI names a fixed outside host instead of the camera.
            EXPECT_EQ(uri, "http://192.0.2.10/onvif/firmware/upload");
        }
    }
}

TEST_F(OnvifFace, FaultsThatRefuseLieOrStayQuiet)
{
    start();
    ASSERT_EQ(simulator->control("faults O3 onvif-unauthorized"), "ok");
    expectNotAuthorized(call("O3", "GetDeviceInformation", {}, token()), "onvif-unauthorized");
    EXPECT_EQ(call("O3", "GetSystemDateAndTime").status, 200) << "open calls still answer";

    // A named action fault makes only that action fail with 500 and ter:Action. Other authorized
    // calls still succeed.
    ASSERT_EQ(simulator->control("faults O3 onvif-fault:GetDeviceInformation"), "ok");
    const HttpReply failed = call("O3", "GetDeviceInformation", {}, token());
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(FaultSubcodes(failed.body), std::vector<std::string>{"ter:Action"});
    EXPECT_EQ(call("O3", "GetNetworkInterfaces", {}, token()).status, 200);

    ASSERT_EQ(simulator->control("faults O3 onvif-foreign-xaddr"), "ok");
    EXPECT_EQ(ElementText(call("O3", "GetCapabilities").body, "XAddr"), "http://192.0.2.10/onvif/device_service");
    const std::vector<std::string> answers = Probe(discoveryPort(), {ProbeMessage("urn:uuid:foreign", "")}, 3);
    // Of the three probe answers, only O3's carries the foreign XAddr.
    EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                            [](const std::string& a) { return ElementText(a, "XAddrs") == "http://192.0.2.10/onvif/device_service"; }),
              1);

    ASSERT_EQ(simulator->control("faults O3 onvif-clock:3600"), "ok");
    const std::string shown = ElementText(call("O3", "GetSystemDateAndTime").body, "UTCDateTime");
    // The camera's clock runs 3600 s ahead. The hour is compared modulo 24 because the shift can
    // cross midnight.
    EXPECT_EQ(std::stoi(ElementText(shown, "Hour")), (std::stoi(UtcNow(3600).substr(11, 2))) % 24);
    expectNotAuthorized(call("O3", "GetDeviceInformation", {}, token()), "created by the client's clock");
    // A creation time shifted by the same hour matches the camera's clock and is accepted.
    EXPECT_EQ(call("O3", "GetDeviceInformation", {}, Token{"admin", "739105", {}, UtcNow(3600)}).status, 200);

    ASSERT_EQ(simulator->control("faults O3 ignore-writes"), "ok");
    const std::string gatewayBefore = value("O3", "gateway");
    // ignore-writes answers 200 but changes neither the gateway nor the pending network.
    EXPECT_EQ(call("O3", "SetNetworkDefaultGateway", "<tds:IPv4Address>192.168.5.99</tds:IPv4Address>", token()).status, 200);
    EXPECT_EQ(value("O3", "gateway"), gatewayBefore);
    EXPECT_EQ(call("O3", "SetNetworkInterfaces",
                   "<tds:InterfaceToken>eth0</tds:InterfaceToken><tds:NetworkInterface><tt:IPv4><tt:Manual><tt:Address>"
                   "192.168.5.99</tt:Address><tt:PrefixLength>24</tt:PrefixLength></tt:Manual><tt:DHCP>false</tt:DHCP>"
                   "</tt:IPv4></tds:NetworkInterface>", token()).status, 200);
    EXPECT_EQ(value("O3", "pending-network"), "none");

    // ignore-reboot: the reboot is answered as taken and the camera never leaves.
    ASSERT_EQ(simulator->control("faults O3 ignore-reboot"), "ok");
    const std::string rebootsBefore = value("O3", "reboots");
    EXPECT_EQ(call("O3", "SystemReboot", {}, token()).status, 200);
    EXPECT_EQ(call("O3", "GetSystemDateAndTime").status, 200) << "still answering on the same port";
    EXPECT_EQ(value("O3", "reboots"), rebootsBefore);
    EXPECT_EQ(value("O3", "online"), "1");

    ASSERT_EQ(simulator->control("faults O3 onvif-silent"), "ok");
    HttpConnection silent;
    ASSERT_TRUE(silent.connect(url("O3")));
    ASSERT_TRUE(silent.post(DeviceRequest("GetSystemDateAndTime")));
    // onvif-silent reads the request and never answers. Only O3's connection is held up, and O2
    // keeps answering.
    EXPECT_TRUE(silent.quietFor(500)) << "taken, never answered";
    EXPECT_EQ(call("O2", "GetSystemDateAndTime").status, 200) << "the other cameras answer meanwhile";
}

TEST_F(OnvifFace, HugeAndDeepRepliesAreWhole)
{
    start();
    ASSERT_EQ(simulator->control("faults O3 onvif-huge-reply"), "ok");
    HttpConnection connection;
    ASSERT_TRUE(connection.connect(url("O3")));
    ASSERT_TRUE(connection.post(DeviceRequest("GetSystemDateAndTime")));
    HttpReply huge;
    // The reply announces 100 MiB (104857600 bytes), and all of it must arrive, up to the
    // envelope's closing tag.
    ASSERT_TRUE(connection.receive(huge, 60000, 64 * 1024));
    EXPECT_EQ(huge.headers.at("content-length"), "104857600");
    EXPECT_EQ(huge.bodyBytes, 104857600u);
    EXPECT_NE(huge.body.find("GetSystemDateAndTimeResponse"), std::string::npos);
    EXPECT_NE(huge.body.find("</env:Body></env:Envelope>\n"), std::string::npos) << "the envelope closes at the end";
    ASSERT_EQ(simulator->control("faults O3 onvif-deep-reply"), "ok");
    // The same connection is reused after the huge reply, so that reply must end exactly at its
    // announced length.
    ASSERT_TRUE(connection.post(DeviceRequest("GetSystemDateAndTime"))) << "the connection stays after a huge reply";
    HttpReply deep;
    ASSERT_TRUE(connection.receive(deep));
    size_t nests = 0;
    for (size_t at = deep.body.find("<tt:Nest>"); at != std::string::npos; at = deep.body.find("<tt:Nest>", at + 1))
        ++nests;
    // The deep reply nests ten thousand elements inside the response.
    EXPECT_EQ(nests, 10000u);
    EXPECT_NE(deep.body.find("GetSystemDateAndTimeResponse"), std::string::npos);
}

TEST_F(OnvifFace, BoundedRequestsAndUnknownPathsAreRefused)
{
    start();
    // Expected statuses: 404 for an unknown path, 405 for a method other than POST, 411 for
    // chunked bodies, 413 for an announced body that is too large, 431 for an oversized head, and
    // 400 for requests that are not HTTP or not SOAP.
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    } cases[] = {
        {"unknown path", "POST /index.html HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 404},
        {"not a POST", "GET /onvif/device_service HTTP/1.1\r\n\r\n", 405},
        {"chunked", "POST /onvif/device_service HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"too large", "POST /onvif/device_service HTTP/1.1\r\nContent-Length: 10000000\r\n\r\n", 413},
        {"head too large", "POST /onvif/device_service HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", 431},
        {"garbage", "HELLO\r\n\r\n", 400},
        {"not SOAP", "POST /onvif/device_service HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", 400},
    };
    for (const Case& c : cases) {
        // Each case gets its own connection, because an error reply may close it.
        HttpConnection connection;
        ASSERT_TRUE(connection.connect(url("O2")));
        ASSERT_TRUE(connection.sendRaw(c.bytes));
        HttpReply reply;
        ASSERT_TRUE(connection.receive(reply)) << c.what;
        EXPECT_EQ(reply.status, c.status) << c.what;
    }
    // None of the bad requests takes the camera offline.
    EXPECT_EQ(value("O2", "online"), "1");
}

TEST_F(OnvifFace, ManyKeepAliveClientsBesideIdleOnesAreAllServed)
{
    std::string fleet = "[adapter eth0]\naddress = 10.9.0.2 255.255.0.0\n";
    // 250 cameras, each with one client, plus 50 connections that never send anything, over three
    // rounds.
    constexpr int Cameras = 250, Idle = 50, Rounds = 3;
    for (int i = 0; i < Cameras; ++i) {
        char mac[32];
        // MAC bytes are i/256 and i%256 in hex; for example i = 249 gives 00:F9.
        std::snprintf(mac, sizeof mac, "02:00:00:09:%02X:%02X", i / 256, i % 256);
        fleet += "[camera]\nserial = K" + std::to_string(i) + "\nmac = " + mac + "\nip = 10.9." + std::to_string(1 + i / 200) +
                 "." + std::to_string(1 + i % 200) + "\nprotocols = onvif\n";
    }
    start(fleet);
    std::vector<std::string> urls;
    for (int i = 0; i < Cameras; ++i)
        urls.push_back(url("K" + std::to_string(i)));
    std::vector<HttpConnection> idle(Idle), clients(Cameras);
    for (int i = 0; i < Idle; ++i)
        ASSERT_TRUE(idle[i].connect(urls[i * 5])); // open, never a byte
    for (int i = 0; i < Cameras; ++i)
        ASSERT_TRUE(clients[i].connect(urls[i]));
    int answered = 0;
    // All requests of a round are posted before any reply is read, so 250 requests are outstanding
    // at once.
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < Cameras; ++i)
            ASSERT_TRUE(clients[i].post(DeviceRequest("GetDeviceInformation", {}, Token{"admin", "739105", {}, {}})));
        for (int i = 0; i < Cameras; ++i) {
            HttpReply reply;
            ASSERT_TRUE(clients[i].receive(reply)) << "client " << i << " round " << round;
            EXPECT_EQ(ElementText(reply.body, "SerialNumber"), "K" + std::to_string(i));
            answered += reply.status == 200;
        }
    }
    // Every request must succeed: 250 × 3 = 750.
    EXPECT_EQ(answered, Cameras * Rounds);
    for (int i = 0; i < Idle; ++i) {
        ASSERT_TRUE(idle[i].post(DeviceRequest("GetSystemDateAndTime"))) << "idle connections were kept";
        HttpReply reply;
        ASSERT_TRUE(idle[i].receive(reply));
        EXPECT_EQ(reply.status, 200);
    }
    // K0 served three GetDeviceInformation calls. Its idle connection's GetSystemDateAndTime is an
    // open call and is not counted.
    EXPECT_EQ(value("K0", "onvif-calls-authorized"), std::to_string(Rounds));
}

} // namespace
} // namespace vx::camsim

// The device service against a loopback server that answers like a device: the clock offset
// from GetSystemDateAndTime carried into the next token's Created, every operation's action
// and reply, faults and plain HTTP errors, and the firmware file's upload.
#include "onvif/HttpDigestCheck.h"
#include "onvif/LoopbackHttpServer.h"
#include "onvif/ReplyFixtures.h"
#include "platform/NetGuard.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/FirmwareUpload.h"
#include "sdk/onvif/OnvifCrypto.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/SoapEnvelope.h"
#include "sdk/onvif/UsernameToken.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace vx::onvif {
namespace {

using test::CannedReply;
using test::HttpRequestSeen;
using test::LoopbackHttpServer;
namespace replies = test::onvif_replies;

// The same credentials go to the DeviceService and to both fake devices' checks, so any difference
// in how client and check use the password shows up as NotAuthorized or 401; '&' and '<' are XML
// markup characters.
const Credentials Operator{"operator", "Op&pass<1>"};

// The operation named in the request's Content-Type action.
std::string operationOf(const HttpRequestSeen& request)
{
    // Looks for `action="` followed by the Device namespace and a slash, then returns the text up
    // to the next quote; for `action="<ns::Device>/GetDeviceInformation"` this gives
    // "GetDeviceInformation".
    const std::string type = request.header("content-type");
    const std::string prefix = std::string("action=\"") + ns::Device + "/";
    const size_t at = type.find(prefix);
    // Without a Device-namespace action the name is empty, which no table key matches, so
    // answerLikeADevice answers 500.
    if (at == std::string::npos)
        return {};
    const size_t start = at + prefix.size();
    // If no closing quote follows, find gives npos, the length wraps to a huge value, and substr
    // takes the rest of the header.
    return type.substr(start, type.find('"', start) - start);
}

// Answers each device operation with its canned reply; a request whose UsernameToken is
// missing or wrong gets the NotAuthorized fault (GetSystemDateAndTime needs none).
CannedReply answerLikeADevice(const HttpRequestSeen& request)
{
    // Built once on first call; keys are operation names as they appear after the namespace in the
    // action, values the canned body fixtures.
    static const std::map<std::string, const char*> bodies = {
        {"GetSystemDateAndTime", replies::SystemDateAndTime},
        {"GetCapabilities", replies::Capabilities},
        {"GetServices", replies::Services},
        {"GetDeviceInformation", replies::DeviceInformation},
        {"GetNetworkInterfaces", replies::NetworkInterfaces},
        {"GetNetworkDefaultGateway", replies::NetworkDefaultGateway},
        {"SetNetworkInterfaces", replies::SetNetworkInterfaces},
        {"SetNetworkDefaultGateway", replies::SetNetworkDefaultGateway},
        {"SetSystemDateAndTime", replies::SetSystemDateAndTime},
        {"SystemReboot", replies::SystemReboot},
        {"SetSystemFactoryDefault", replies::SetSystemFactoryDefault},
        {"StartFirmwareUpgrade", replies::StartFirmwareUpgrade},
    };
    const std::string operation = operationOf(request);
    const auto found = bodies.find(operation);
    if (found == bodies.end())
        return CannedReply::Status(500, "Internal Server Error");
    // The body must parse, and its content element must be the same operation in the Device
    // namespace as the action header names; if the two disagree, the reply is 400.
    OnvifResult<ParsedEnvelope> envelope = ParseEnvelope(request.body);
    if (!envelope.ok() || !IsElement(envelope.value.content, ns::Device, operation))
        return CannedReply::Status(400, "Bad Request");
    // GetSystemDateAndTime goes unauthenticated because the client needs the device's clock before
    // it can write a Created the device agrees with.
    if (operation != "GetSystemDateAndTime") {
        // The digest is recomputed from the token's own Nonce and Created with the known password.
        // A missing token, an undecodable nonce, another user or another digest all leave `valid`
        // false. Created only feeds the digest here and is not compared with any clock.
        const pugi::xml_node token =
            Descend(envelope.value.header, {{ns::Security, "Security"}, {ns::Security, "UsernameToken"}});
        const auto nonce = Base64Decode(TrimmedText(Child(token, ns::Security, "Nonce")));
        const std::string created = TrimmedText(Child(token, ns::SecurityUtility, "Created"));
        const bool valid = nonce && TrimmedText(Child(token, ns::Security, "Username")) == Operator.user &&
                           TrimmedText(Child(token, ns::Security, "Password")) ==
                               PasswordDigest(*nonce, created, Operator.password);
        // The refusal is a SOAP fault carried with HTTP 400, the shape ReportsFaultsAndHttpErrors
        // expects for "fault with 400".
        if (!valid)
            return CannedReply::Soap(400, replies::Envelope(replies::NotAuthorizedFault));
    }
    return CannedReply::Soap(200, replies::Envelope(found->second));
}

// Returns empty text when the request has no Security/UsernameToken/Created path, which is how the
// first test tells that GetSystemDateAndTime went without a token.
std::string createdOf(const HttpRequestSeen& request)
{
    OnvifResult<ParsedEnvelope> envelope = ParseEnvelope(request.body);
    return TrimmedText(Descend(envelope.value.header, {{ns::Security, "Security"},
                                                       {ns::Security, "UsernameToken"},
                                                       {ns::SecurityUtility, "Created"}}));
}

TEST(OnvifDeviceService, TokenCreatedFollowsTheDeviceClock)
{
    // The handler's second argument (a request index) is unused, since the reply depends only on
    // the request's content.
    LoopbackHttpServer server([](const HttpRequestSeen& request, size_t) { return answerLikeADevice(request); });
    HttpSession http;
    DeviceService device(http, server.url(), Operator);

    // Must come first: the reply's device time sets the clock offset that later tokens add to the
    // host clock.
    const OnvifResult<SystemDateTime> time = device.getSystemDateAndTime();
    ASSERT_TRUE(time.ok()) << time.error.describe();
    // The fixture's device lives in July 2031: the offset brings Created there.
    EXPECT_GT(device.clockOffset(), std::chrono::hours(24));
    const OnvifResult<DeviceInformation> information = device.getDeviceInformation();
    ASSERT_TRUE(information.ok()) << information.error.describe();
    EXPECT_EQ(information.value.serialNumber, "LX4200012345");

    const std::vector<HttpRequestSeen> seen = server.requests();
    // Exactly two requests: the device-information call made no extra time query and no retry.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(createdOf(seen[0]).empty()) << "GetSystemDateAndTime goes without a token";
    // Created starts with the fixture's date and hour rather than the host's, so the offset was
    // applied to the token.
    EXPECT_TRUE(createdOf(seen[1]).starts_with("2031-07-04T11:")) << createdOf(seen[1]);
    // SOAP 1.2 carries the action as a Content-Type parameter, which is where operationOf reads
    // it.
    EXPECT_EQ(seen[1].header("content-type"),
              "application/soap+xml; charset=utf-8; action=\"http://www.onvif.org/ver10/device/wsdl/GetDeviceInformation\"");
}

TEST(OnvifDeviceService, EveryOperationReachesTheDeviceAndReadsItsReply)
{
    LoopbackHttpServer server([](const HttpRequestSeen& request, size_t) { return answerLikeADevice(request); });
    HttpSession http;
    DeviceService device(http, server.url(), Operator);

    // Each call is checked on one field parsed from its canned reply; the call order here fixes
    // the expected operations list below.
    EXPECT_EQ(device.getCapabilities().value.mediaXAddr, "http://127.0.0.1:8080/onvif/media");
    EXPECT_EQ(device.getServices().value.media2XAddr, "http://127.0.0.1:8080/onvif/media2_service");
    EXPECT_EQ(device.getNetworkInterfaces().value.at(0).manual, (std::vector<Ipv4Address>{{"192.168.1.64", 24}}));
    EXPECT_EQ(device.getNetworkDefaultGateway().value.ipv4, std::vector<std::string>{"192.168.1.1"});
    // The result of setNetworkInterfaces is the device's reboot-needed flag, which the fixture
    // sets to true.
    const OnvifResult<bool> rebootNeeded = device.setNetworkInterfaces("eth0", {"192.168.1.80", 24});
    ASSERT_TRUE(rebootNeeded.ok()) << rebootNeeded.error.describe();
    EXPECT_TRUE(rebootNeeded.value);
    EXPECT_TRUE(device.setNetworkDefaultGateway("192.168.1.254").ok());
    EXPECT_TRUE(device.setSystemDateAndTime({2030, 1, 2, 3, 4, 5}, false).ok());
    EXPECT_EQ(device.systemReboot().value, "Rebooting in 30 seconds");
    EXPECT_TRUE(device.setSystemFactoryDefault(FactoryDefault::Soft).ok());
    // The expected down time is read from the StartFirmwareUpgrade fixture as 150 seconds.
    EXPECT_EQ(device.startFirmwareUpgrade().value.expectedDownTime, std::chrono::seconds(150));

    std::vector<std::string> operations;
    for (const HttpRequestSeen& request : server.requests())
        operations.push_back(operationOf(request));
    EXPECT_EQ(operations, (std::vector<std::string>{"GetCapabilities", "GetServices", "GetNetworkInterfaces",
                                                    "GetNetworkDefaultGateway", "SetNetworkInterfaces",
                                                    "SetNetworkDefaultGateway", "SetSystemDateAndTime", "SystemReboot",
                                                    "SetSystemFactoryDefault", "StartFirmwareUpgrade"}));

    // Refused before anything is sent.
    EXPECT_EQ(device.setNetworkInterfaces("eth0", {"192.168.1.80", 40}).error.status, OnvifStatus::InvalidArgument);
    // The request count is unchanged, so the prefix length of 40 (beyond the 32 bits of an IPv4
    // address) was refused on the client side.
    EXPECT_EQ(server.requests().size(), operations.size());
}

TEST(OnvifDeviceService, ReportsFaultsAndHttpErrors)
{
    // The cases separate the classifications: a fault is recognised by content whether the HTTP
    // status is 400 or 200, and a non-SOAP body with an error status is HttpError rather than
    // XmlMalformed. A well-formed reply for another operation is UnexpectedReply with httpStatus
    // 0, while non-XML with 200 is XmlMalformed and keeps 200.
    const struct {
        const char* name;
        CannedReply reply;
        OnvifStatus status;
        int httpStatus;
    } cases[] = {
        {"fault with 400", CannedReply::Soap(400, replies::Envelope(replies::NotAuthorizedFault)), OnvifStatus::SoapFault,
         400},
        {"fault with 200", CannedReply::Soap(200, replies::Envelope(replies::NotAuthorizedFault)), OnvifStatus::SoapFault,
         200},
        {"plain 401", CannedReply::Status(401, "Unauthorized"), OnvifStatus::HttpError, 401},
        {"HTML 500", CannedReply::Soap(500, "<html><body>error</body></html>"), OnvifStatus::HttpError, 500},
        {"another response", CannedReply::Soap(200, replies::Envelope(replies::SystemReboot)),
         OnvifStatus::UnexpectedReply, 0},
        {"not XML", CannedReply::Soap(200, "{\"json\": true}"), OnvifStatus::XmlMalformed, 200},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // A fresh server is made for each case and gives the same reply to every request.
        // Capturing `item` by reference holds because the server is destroyed before the iteration
        // ends.
        LoopbackHttpServer server([&item](const HttpRequestSeen&, size_t) { return item.reply; });
        HttpSession http;
        DeviceService device(http, server.url(), Operator);
        // Only `.error` is read, since every case here must fail.
        const OnvifError error = device.getDeviceInformation().error;
        EXPECT_EQ(error.status, item.status) << error.describe();
        EXPECT_EQ(error.httpStatus, item.httpStatus);
        if (item.status == OnvifStatus::SoapFault) {
            EXPECT_TRUE(error.hasOnvifSubcode("NotAuthorized"));
        }
    }

    // A wrong password: the device's own check refuses the token.
    LoopbackHttpServer server([](const HttpRequestSeen& request, size_t) { return answerLikeADevice(request); });
    HttpSession http;
    // The right user with a wrong password gives a digest that differs from the one
    // answerLikeADevice recomputes, so the refusal comes from the device's check rather than from
    // a canned fault.
    DeviceService intruder(http, server.url(), {"operator", "guess"});
    const OnvifError refused = intruder.getDeviceInformation().error;
    EXPECT_TRUE(refused.hasOnvifSubcode("NotAuthorized")) << refused.describe();
}

// Holds a firmware image both on disk and in memory, so the uploaded body can be compared byte for
// byte; the destructor deletes the file.
class FirmwareFile {
public:
    // The process id in the name keeps concurrent test processes from writing the same temporary
    // file.
    explicit FirmwareFile(size_t size)
        : m_path(testing::TempDir() + "onvif-firmware-" + std::to_string(::getpid()) + ".bin")
    {
        // Bytes derived from the index make the content non-uniform, so a shifted, truncated or
        // reordered body would not compare equal.
        for (size_t i = 0; i < size; ++i)
            m_bytes += static_cast<char>((i * 7919) >> 3);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any upload reads the file.
        std::ofstream(m_path, std::ios::binary).write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
    }
    ~FirmwareFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_path;
    std::string m_bytes;
};

TEST(OnvifFirmwareUpload, PostsTheFileWithProgressAfterADigestChallenge)
{
    // 3,145,745 bytes: large, and odd, so the body is not a whole number of any power-of-two
    // block.
    const FirmwareFile file(3 * 1024 * 1024 + 17);
    // Any request without a valid Digest Authorization for POST gets a 401 with a challenge, so
    // the upload must answer the challenge and send the file again.
    LoopbackHttpServer server([](const HttpRequestSeen& request, size_t) {
        if (!test::DigestAuthorizationValid(request.header("authorization"), Operator.user, Operator.password, "POST"))
            return CannedReply::Status(401, "Unauthorized", test::DigestChallengeHeader());
        return CannedReply::Status(200, "OK");
    });
    HttpSession http;
    // The credentials go on the HttpSession itself, because the upload authenticates with HTTP
    // Digest rather than a UsernameToken.
    http.setCredentials(Operator);
    FirmwareUpgradeTicket ticket;
    ticket.uploadUri = server.url("/onvif/firmware_upload");
    UploadOptions upload;
    uint64_t lastSent = 0, lastTotal = 0;
    bool neverBackwards = true;
    // Records the last sent/total pair reported, so the checks below can see that the final report
    // covers the whole file.
    upload.progress = [&](uint64_t sent, uint64_t total) {
        neverBackwards = neverBackwards && (sent >= lastSent || sent == 0);
        lastSent = sent;
        lastTotal = total;
    };
    const OnvifError error = UploadFirmware(http, ticket, file.path(), upload);
    ASSERT_TRUE(error.ok()) << error.describe();

    const std::vector<HttpRequestSeen> seen = server.requests();
    ASSERT_FALSE(seen.empty());
    // The last request is the accepted one after the challenge; its body must be the whole file.
    EXPECT_EQ(seen.back().body, file.bytes());
    EXPECT_EQ(seen.back().header("content-type"), "application/octet-stream");
    EXPECT_EQ(lastTotal, file.bytes().size());
    EXPECT_EQ(lastSent, file.bytes().size());
}

TEST(OnvifFirmwareUpload, RefusalsAndCancel)
{
    const FirmwareFile file(1024);
    // A fault with nested subcodes, InvalidArgVal and then InvalidFirmware inside it, so
    // hasOnvifSubcode has to search below the first level.
    const std::string foreignImage =
        replies::Envelope(R"(<env:Fault><env:Code><env:Value>env:Sender</env:Value>
  <env:Subcode><env:Value>ter:InvalidArgVal</env:Value><env:Subcode><env:Value>ter:InvalidFirmware</env:Value>
  </env:Subcode></env:Subcode></env:Code><env:Reason><env:Text xml:lang="en">not an image for this camera</env:Text>
  </env:Reason></env:Fault>)");
    // How the device answers the upload, and what the caller learns of it.
    const struct {
        const char* name;
        CannedReply reply;
        OnvifStatus status;
        int httpStatus;
        const char* subcode; // the fault's ONVIF subcode, when a fault is expected
        const char* reason;  // found in the message
    } cases[] = {
        {"foreign image, SOAP fault", CannedReply::Soap(400, foreignImage), OnvifStatus::SoapFault, 400,
         "InvalidFirmware", "not an image for this camera"},
        {"plain status", CannedReply::Status(415, "Unsupported"), OnvifStatus::HttpError, 415, nullptr, "HTTP 415"},
        {"HTML page", CannedReply::Soap(500, "<html><body>busy</body></html>"), OnvifStatus::HttpError, 500, nullptr,
         "HTTP 500"},
    };
    // The session has no credentials and the server never challenges, so the canned reply is the
    // answer to the first upload.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        LoopbackHttpServer server([&item](const HttpRequestSeen&, size_t) { return item.reply; });
        HttpSession http;
        FirmwareUpgradeTicket ticket;
        ticket.uploadUri = server.url("/onvif/firmware_upload");
        const OnvifError refused = UploadFirmware(http, ticket, file.path(), {});
        EXPECT_EQ(refused.status, item.status) << refused.describe();
        EXPECT_EQ(refused.httpStatus, item.httpStatus);
        if (item.subcode) {
            EXPECT_TRUE(refused.hasOnvifSubcode(item.subcode)) << refused.describe();
        }
        // describe() must include the fault's Reason text or, for plain HTTP errors, "HTTP
        // <status>".
        EXPECT_NE(refused.describe().find(item.reason), std::string::npos) << refused.describe();
        ASSERT_FALSE(server.requests().empty());
        // In every case the whole file was sent before the refusal came back.
        EXPECT_EQ(server.requests().back().body, file.bytes());
    }

    LoopbackHttpServer server([](const HttpRequestSeen&, size_t) { return CannedReply::Status(200, "OK"); });
    HttpSession http;
    FirmwareUpgradeTicket ticket;
    ticket.uploadUri = server.url("/onvif/firmware_upload");
    // A file that does not exist is reported as InvalidArgument.
    EXPECT_EQ(UploadFirmware(http, ticket, file.path() + ".missing", {}).status, OnvifStatus::InvalidArgument);

    // Cancelled during the device's upload delay: the file is never sent.
    std::stop_source stop;
    // The stop is requested before the call, so the wait for the upload delay ends at once instead
    // of after 30 seconds.
    stop.request_stop();
    ticket.uploadDelay = std::chrono::seconds(30);
    const size_t before = server.requests().size();
    EXPECT_EQ(UploadFirmware(http, ticket, file.path(), {}, stop.get_token()).status, OnvifStatus::Cancelled);
    // No new request reached the server, so the file was never sent.
    EXPECT_EQ(server.requests().size(), before);

    // An upload address outside loopback under the guard: refused at once, the delay not
    // waited (no stop is requested here), nothing sent anywhere.
    vx::platform::SetNetGuardLoopbackOnly(true);
    ticket.uploadUri = "http://192.0.2.10/onvif/firmware_upload";
    // The ticket still carries the 30-second delay from above, so an immediate GuardRefused shows
    // the guard check comes before the wait.
    EXPECT_EQ(UploadFirmware(http, ticket, file.path(), {}).status, OnvifStatus::GuardRefused);
    EXPECT_EQ(server.requests().size(), before);
}

} // namespace
} // namespace vx::onvif

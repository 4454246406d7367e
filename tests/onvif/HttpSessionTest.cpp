// The HTTP client against a loopback server: Digest after a 401, redirects refused, replies
// cut at the size limit, a silent server bounded by the timeout, cancel, keep-alive, and the
// loopback guard on the URL and on the resolved address.
#include "onvif/HttpDigestCheck.h"
#include "onvif/LoopbackHttpServer.h"
#include "sdk/onvif/HttpGuard.h"
#include "sdk/onvif/HttpSession.h"
#include "support/RefusingPort.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <thread>

namespace vx::onvif {
namespace {

using test::CannedReply;
using test::HttpRequestSeen;
using test::LoopbackHttpServer;

// The same content type is sent on every post, so the Digest test can check that the retried
// request still carries it.
constexpr const char* SoapType = "application/soap+xml; charset=utf-8; action=\"urn:test\"";

// The connect and total limits keep a failing test from hanging, while leaving loopback replies
// ample time.
HttpOptions shortTimeouts()
{
    HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(2000);
    options.totalTimeout = std::chrono::milliseconds(3000);
    return options;
}

TEST(OnvifHttpSession, AnswersADigestChallengeWithValidCredentials)
{
    // The server replies 401 with the challenge until the header carries a valid response for
    // admin with password pa:ss. The colon in the password has to survive the HA1 input
    // user:realm:password.
    LoopbackHttpServer server([](const HttpRequestSeen& request, size_t) {
        if (!test::DigestAuthorizationValid(request.header("authorization"), "admin", "pa:ss", "POST"))
            return CannedReply::Status(401, "Unauthorized", test::DigestChallengeHeader());
        return CannedReply::Soap(200, "<ok/>");
    });
    HttpSession session(shortTimeouts());
    session.setCredentials({"admin", "pa:ss"});
    const OnvifResult<HttpReply> reply = session.post(server.url(), "<request/>", SoapType);

    ASSERT_TRUE(reply.ok()) << reply.error.describe();
    EXPECT_EQ(reply.value.status, 200);
    EXPECT_EQ(reply.value.body, "<ok/>");
    const std::vector<HttpRequestSeen> seen = server.requests();
    // There must be at least two requests: the first without credentials, and a retry after the
    // 401 that carries a Digest answer.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front().header("authorization").empty()) << "credentials are sent only when asked for";
    EXPECT_EQ(seen.front().body, "<request/>");
    EXPECT_FALSE(seen.back().header("authorization").empty());
    EXPECT_EQ(seen.back().body, "<request/>");
    EXPECT_EQ(seen.back().header("content-type"), SoapType);
    EXPECT_EQ(seen.back().method, "POST");
}

// A device that wants no HTTP authentication gets the whole request at once, credentials or
// not: an empty POST sent to fetch a challenge is a malformed SOAP request to it.
TEST(OnvifHttpSession, CredentialsDoNotEmptyTheFirstRequest)
{
    LoopbackHttpServer server([](const HttpRequestSeen& request, size_t) {
        // An empty body gets a 400, so the test fails if the session opens with an empty probe to
        // draw a challenge.
        return request.body.empty() ? CannedReply::Status(400, "Bad Request") : CannedReply::Soap(200, "<ok/>");
    });
    HttpSession session(shortTimeouts());
    session.setCredentials({"admin", "pa:ss"});
    const OnvifResult<HttpReply> reply = session.post(server.url(), "<request/>", SoapType);
    ASSERT_TRUE(reply.ok()) << reply.error.describe();
    EXPECT_EQ(reply.value.status, 200);
    const std::vector<HttpRequestSeen> seen = server.requests();
    // Exactly one request means the session sent no probe ahead of the real post.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "<request/>");
}

TEST(OnvifHttpSession, WrongDigestPasswordEndsWithTheDevices401)
{
    // Every attempt with the wrong password draws a fresh 401 challenge.
    LoopbackHttpServer server([](const HttpRequestSeen& request, size_t) {
        if (!test::DigestAuthorizationValid(request.header("authorization"), "admin", "right", "POST"))
            return CannedReply::Status(401, "Unauthorized", test::DigestChallengeHeader());
        return CannedReply::Soap(200, "<ok/>");
    });
    HttpSession session(shortTimeouts());
    session.setCredentials({"admin", "wrong"});
    const OnvifResult<HttpReply> reply = session.post(server.url(), "<request/>", SoapType);
    // A 401 that persists after the Digest attempt is handed back as a successful transport result
    // whose status is 401, not as an error.
    ASSERT_TRUE(reply.ok()) << reply.error.describe();
    EXPECT_EQ(reply.value.status, 401);
}

TEST(OnvifHttpSession, NeverFollowsARedirect)
{
    LoopbackHttpServer server([](const HttpRequestSeen&, size_t) {
        // The Location points at port 1 on loopback, and nothing should ever reach it.
        return CannedReply::Status(302, "Found", "Location: http://127.0.0.1:1/elsewhere\r\n");
    });
    HttpSession session(shortTimeouts());
    const OnvifResult<HttpReply> reply = session.post(server.url(), "<request/>", SoapType);
    EXPECT_EQ(reply.error.status, OnvifStatus::RedirectRefused);
    EXPECT_EQ(reply.error.httpStatus, 302);
    // The refusal message names the redirect target.
    EXPECT_NE(reply.error.message.find("127.0.0.1:1/elsewhere"), std::string::npos);
    // One request seen by the server shows the redirect was not followed.
    EXPECT_EQ(server.requests().size(), 1u);
}

// A 5 MB reply, announced by its length or streamed until the connection closes, is cut at
// the limit; the session stays usable for the next request.
TEST(OnvifHttpSession, CutsRepliesPastTheSizeLimit)
{
    // At 5 × 1024 × 1024 = 5,242,880 bytes, the reply is bigger than the session's reply limit.
    const std::string big(5 * 1024 * 1024, 'x');
    const struct {
        const char* name;
        std::string raw;
    } cases[] = {
        {"with Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        LoopbackHttpServer server([&item](const HttpRequestSeen& request, size_t) {
            // The follow-up request sends the body "small", so the same server can answer it with
            // a short reply.
            if (request.body == "small")
                return CannedReply::Soap(200, "<small/>");
            return CannedReply{item.raw};
        });
        HttpSession session(shortTimeouts());
        const OnvifResult<HttpReply> reply = session.post(server.url(), "big", SoapType);
        EXPECT_EQ(reply.error.status, OnvifStatus::ReplyTooLarge) << reply.error.describe();
        // A reply that is cut at the limit yields no partial body.
        EXPECT_TRUE(reply.value.body.empty());

        // The same session must recover from the oversized reply and succeed on the next post.
        const OnvifResult<HttpReply> next = session.post(server.url(), "small", SoapType);
        ASSERT_TRUE(next.ok()) << next.error.describe();
        EXPECT_EQ(next.value.body, "<small/>");
    }
}

TEST(OnvifHttpSession, ASilentServerEndsInTimeout)
{
    // Empty raw with hang set means the server reads the request and never answers.
    LoopbackHttpServer server([](const HttpRequestSeen&, size_t) { return CannedReply{{}, true}; });
    HttpOptions options = shortTimeouts();
    // A 300 ms total limit is far below the server's lifetime, so the session's own timeout is
    // what ends the wait.
    options.totalTimeout = std::chrono::milliseconds(300);
    HttpSession session(options);
    const OnvifResult<HttpReply> reply = session.post(server.url(), "<request/>", SoapType);
    EXPECT_EQ(reply.error.status, OnvifStatus::Timeout) << reply.error.describe();
}

TEST(OnvifHttpSession, StopTokenCancelsARunningRequest)
{
    LoopbackHttpServer server([](const HttpRequestSeen&, size_t) { return CannedReply{{}, true}; });
    HttpOptions options = shortTimeouts();
    options.totalTimeout = std::chrono::milliseconds(60000); // only the cancel can end it early
    HttpSession session(options);
    std::stop_source stop;
    OnvifResult<HttpReply> reply;
    // reply is captured by reference, and it is read only after join.
    std::thread caller([&] { reply = session.post(server.url(), "<request/>", SoapType, stop.get_token()); });
    // Waiting until the server has the request means the stop lands on a transfer that is already
    // in flight, not before it starts.
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(20)));
    stop.request_stop();
    caller.join();
    EXPECT_EQ(reply.error.status, OnvifStatus::Cancelled) << reply.error.describe();
}

TEST(OnvifHttpSession, KeepsTheConnectionAcrossRequests)
{
    LoopbackHttpServer server([](const HttpRequestSeen&, size_t) { return CannedReply::Soap(200, "<ok/>"); });
    HttpSession session(shortTimeouts());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session.post(server.url(), "<request/>", SoapType).ok());
    const std::vector<HttpRequestSeen> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const HttpRequestSeen& request : seen)
        EXPECT_EQ(request.connection, 1u);
}

// Under the guard nothing is sent to these: the URL check refuses them before libcurl runs.
TEST(OnvifHttpGuard, RefusesUrlsOutsideLoopback)
{
    // Only literal IPv4 loopback addresses pass, over http or https. Other hosts, the name
    // localhost and IPv6 [::1] are refused by the guard. Any other scheme, or text that is not a
    // URL, is an invalid argument.
    const struct {
        const char* url;
        OnvifStatus expected;
    } cases[] = {
        {"http://127.0.0.1:8080/onvif/device_service", OnvifStatus::Ok},
        {"https://127.1.2.3/onvif/device_service", OnvifStatus::Ok},
        {"http://192.0.2.10/onvif/device_service", OnvifStatus::GuardRefused},
        {"http://camera.example/onvif/device_service", OnvifStatus::GuardRefused},
        {"http://localhost/onvif/device_service", OnvifStatus::GuardRefused},
        {"http://[::1]/onvif/device_service", OnvifStatus::GuardRefused},
        {"ftp://127.0.0.1/firmware.bin", OnvifStatus::InvalidArgument},
        {"not a url", OnvifStatus::InvalidArgument},
    };
    for (const auto& item : cases)
        EXPECT_EQ(CheckUrlAllowed(item.url).status, item.expected) << item.url;

    // post applies the same URL check, with the same status.
    HttpSession session(shortTimeouts());
    EXPECT_EQ(session.post("http://192.0.2.10/onvif/device_service", "<request/>", SoapType).error.status,
              OnvifStatus::GuardRefused);
}

// A loopback URL whose connection is mapped elsewhere is refused at the socket.
TEST(OnvifHttpGuard, RefusesAResolvedAddressOutsideLoopback)
{
    LoopbackHttpServer server([](const HttpRequestSeen&, size_t) { return CannedReply::Soap(200, "<ok/>"); });
    HttpOptions options = shortTimeouts();
    const std::string port = std::to_string(server.port());
    options.connectTo = {"127.0.0.1:" + port + ":192.0.2.10:" + port};
    HttpSession session(options);
    const OnvifResult<HttpReply> reply = session.post(server.url(), "<request/>", SoapType);
    EXPECT_EQ(reply.error.status, OnvifStatus::GuardRefused) << reply.error.describe();
    // No request at the server shows the refusal happened before anything was sent.
    EXPECT_TRUE(server.requests().empty());

    sockaddr_in address{};
    address.sin_family = AF_INET;
    const struct {
        uint32_t ip;
        bool allowed;
    } addresses[] = {{0x7F000001, true}, {0x7F0A0B0C, true}, {0xC000020A, false}, {0x0A000001, false}};
    for (const auto& item : addresses) {
        // sockaddr_in stores the address in network byte order, hence htonl.
        address.sin_addr.s_addr = htonl(item.ip);
        EXPECT_EQ(SocketAddressAllowed(reinterpret_cast<sockaddr*>(&address), sizeof address), item.allowed)
            << std::hex << item.ip;
    }
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    // IPv6 loopback is refused at the socket level too, matching the refusal of [::1] as a URL.
    EXPECT_FALSE(SocketAddressAllowed(reinterpret_cast<sockaddr*>(&v6), sizeof v6));
}

TEST(OnvifHttpSession, RefusedPortIsAConnectFailure)
{
    test::RefusingPort refusing;
    // A zero port would mean RefusingPort could not set up its port, so the test stops there.
    ASSERT_NE(refusing.port(), 0);
    HttpSession session(shortTimeouts());
    const OnvifResult<HttpReply> reply =
        session.post("http://127.0.0.1:" + std::to_string(refusing.port()) + "/", "<request/>", SoapType);
    EXPECT_EQ(reply.error.status, OnvifStatus::ConnectFailed) << reply.error.describe();
}

} // namespace
} // namespace vx::onvif

// The pieces of the ONVIF face without sockets: digests and tokens, dates, HTTP heads,
// probes and scopes, the image check.

#include "camsim/HttpRequestHead.h"
#include "camsim/OnvifCredentials.h"
#include "camsim/OnvifDeviceService.h"
#include "camsim/OnvifDiscovery.h"

#include <gtest/gtest.h>

namespace vx::camsim {
namespace {

// Checks PasswordDigest against a fixed example and one independently computed value. It then
// round-trips Base64 through inputs of length zero to three and a two-byte string with a zero byte
// and 0xff, which covers every padding case.
TEST(OnvifCredentials, DigestMatchesPublishedExampleAndIndependentValues)
{
    std::string bytes;
    // The example's nonce decodes to 16 raw bytes. PasswordDigest takes those bytes, not the
    // Base64 text.
    ASSERT_TRUE(Base64Decode("LKqI6G/AikKCQrN0zqZFlg==", bytes));
    EXPECT_EQ(bytes.size(), 16u);
    EXPECT_EQ(PasswordDigest(bytes, "2010-09-16T07:50:45Z", "userpassword"), "tuPHnTkVsKCkmge1NLPppEcEAAD=");
    // Computed with Python's hashlib: a nonce with a zero byte and a UTF-8 password.
    EXPECT_EQ(PasswordDigest(std::string("\0\1\2nonce", 8), "2024-05-01T12:00:00Z", "密码"), "sjzukoMa0DtBkSx0rNpfexfj3nO=");
    for (const std::string& text : std::vector<std::string>{"", "a", "ab", "abc", std::string("\0\xff", 2)}) {
        ASSERT_TRUE(Base64Decode(Base64Encode(text), bytes)) << text;
        EXPECT_EQ(bytes, text);
    }
    // Decoding refuses a length that is not a multiple of four and any character outside the
    // Base64 alphabet. The contents of bytes after a refusal are not checked.
    EXPECT_FALSE(Base64Decode("abc", bytes)) << "not a multiple of four";
    EXPECT_FALSE(Base64Decode("ab!=", bytes));
}

// Every accepted form names the same instant, 1284623445. Fractional seconds are dropped and a
// missing zone counts as UTC. An offset is subtracted, so 09:50:45+02:00 and 05:50:45-02:00 both
// land on 07:50:45Z.
TEST(OnvifCredentials, DatesParseInEveryFormTheyComeIn)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t seconds;
    } cases[] = {
        {"2010-09-16T07:50:45Z", true, 1284623445},
        {"2010-09-16T07:50:45.123Z", true, 1284623445},
        {"2010-09-16T07:50:45", true, 1284623445},
        {"2010-09-16T09:50:45+02:00", true, 1284623445},
        {"2010-09-16T05:50:45-02:00", true, 1284623445},
        {"2010-13-16T07:50:45Z", false, 0},
        {"2010-09-16 07:50:45Z", false, 0},
        {"2010-09-16T07:50:45Zjunk", false, 0},
        {"", false, 0},
    };
    // seconds is compared only for accepted text, since a refused parse may leave it at any value.
    for (const Case& c : cases) {
        int64_t seconds = 0;
        EXPECT_EQ(ParseDateTime(c.text, seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
    // Formatting gives back the Z form with no fraction, the inverse of the first case.
    EXPECT_EQ(FormatDateTime(1284623445), "2010-09-16T07:50:45Z");
}

// Every case runs in order against one NonceLedger, so the ledger's memory is part of the test.
// The second case reuses nonce n1 and comes back Replayed only because the first case was
// accepted.
TEST(OnvifCredentials, TokenVerdicts)
{
    const int64_t now = 1284623445;
    // Builds a token the way a client does. The digest is taken over the raw nonce, the Created
    // text and the password, and the nonce is sent Base64-encoded.
    auto token = [](const std::string& user, const std::string& password, const std::string& nonce, int64_t created) {
        const std::string when = FormatDateTime(created);
        return UsernameToken{user, PasswordDigest(nonce, when, password), PasswordDigestType, Base64Encode(nonce), when};
    };
    NonceLedger nonces;
    struct Case {
        const char* name;
        std::optional<UsernameToken> token;
        TokenVerdict verdict;
    } cases[] = {
        {"right", token("admin", "pw", "n1", now), TokenVerdict::Accepted},
        {"replayed", token("admin", "pw", "n1", now), TokenVerdict::Replayed},
        {"edge of the window", token("admin", "pw", "n2", now - CreatedWindowSeconds), TokenVerdict::Accepted},
        {"too old", token("admin", "pw", "n3", now - CreatedWindowSeconds - 1), TokenVerdict::Stale},
        {"too new", token("admin", "pw", "n4", now + CreatedWindowSeconds + 1), TokenVerdict::Stale},
        {"wrong password", token("admin", "PW", "n5", now), TokenVerdict::WrongPassword},
        {"wrong user", token("root", "pw", "n6", now), TokenVerdict::WrongUser},
        {"none", std::nullopt, TokenVerdict::Missing},
    };
    // The expected user and password are admin and pw in every case. The window is inclusive:
    // created exactly CreatedWindowSeconds before now is accepted, while one second more either
    // way is Stale.
    for (const Case& c : cases)
        EXPECT_EQ(CheckUsernameToken(c.token, "admin", "pw", now, nonces), c.verdict) << c.name;
    // This is the accepted first token with the plain-text password type, whose nonce n1 is
    // already in the ledger. Since the verdict is Malformed and not Replayed, the type is judged
    // before the nonce.
    UsernameToken plain = *cases[0].token;
    plain.passwordType = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";
    EXPECT_EQ(CheckUsernameToken(plain, "admin", "pw", now, nonces), TokenVerdict::Malformed);
    // A nonce is taken again once the window has passed (the camera forgets it).
    EXPECT_EQ(CheckUsernameToken(token("admin", "pw", "n1", now + 2 * CreatedWindowSeconds), "admin", "pw",
                                 now + 2 * CreatedWindowSeconds, nonces),
              TokenVerdict::Accepted);
}

TEST(OnvifHttp, RequestHeads)
{
    struct Case {
        const char* head;
        bool ok;
        bool keepAlive;
        uint64_t length;
        bool chunked;
    } cases[] = {
        {"POST /onvif/device_service HTTP/1.1\r\nContent-Length: 12", true, true, 12, false},
        {"POST /x HTTP/1.1\r\ncontent-length:  7 \r\nConnection: close", true, false, 7, false},
        {"POST /x HTTP/1.0\r\nContent-Length: 1", true, false, 1, false},
        {"POST /x HTTP/1.0\r\nConnection: Keep-Alive\r\nContent-Length: 1", true, true, 1, false},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked", true, true, 0, true},
        {"POST /x HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2", false, true, 0, false},
        {"POST /x HTTP/1.1\r\nContent-Length: -1", false, true, 0, false},
        {"POST /x HTTP/2.0", false, true, 0, false},
        {"POST x HTTP/1.1", false, true, 0, false},
        {"POST /x HTTP/1.1\r\nno colon here", false, true, 0, false},
    };
    for (const Case& c : cases) {
        HttpRequestHead head;
        // ASSERT stops at the first mismatch; the fields of a refused head are never compared.
        ASSERT_EQ(ParseRequestHead(c.head, head), c.ok) << c.head;
        if (!c.ok)
            continue;
        EXPECT_EQ(head.keepAlive, c.keepAlive) << c.head;
        EXPECT_EQ(head.contentLength, c.length) << c.head;
        EXPECT_EQ(head.chunked, c.chunked) << c.head;
    }
    // The reply head spells out the reason phrase for the status and says Connection: close when
    // keep-alive is false. It ends with the blank line.
    EXPECT_EQ(ReplyHead(400, "text/plain", 5, false),
              "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nConnection: close\r\n"
              "Server: camsim\r\n\r\n");
}

// The envelope ends with an open Probe start tag. The case text either closes that tag with '>' or
// adds attributes first, then supplies any Types and Scopes.
TEST(OnvifDiscovery, ProbesMatchByTypeAndScope)
{
    CameraSpec camera;
    camera.mac = "00:1A:2B:00:00:11";
    camera.title = "Lobby";
    camera.firmwareIdentify = "SSC335";
    // The scopes are derived from the camera's title and firmware identity, which the name/Lobby
    // and hardware/SSC335 cases rely on.
    const std::vector<std::string> scopes = CameraScopes(camera);
    auto probe = [](const std::string& inner) {
        return "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:w=\"" +
               std::string(AddressingNamespace) + "\" xmlns:d=\"" + DiscoveryNamespace +
               "\" xmlns:dn=\"" + NetworkWsdlNamespace + "\" xmlns:x=\"http://example.org/other\">"
               "<e:Header><w:MessageID>uuid:7</w:MessageID></e:Header><e:Body><d:Probe " +
               inner + "</d:Probe></e:Body></e:Envelope>";
    };
    // Types match by namespace, not by prefix: x:NetworkVideoTransmitter is bound to another
    // namespace and misses. An empty probe matches. A bare location scope matches while
    // location/la does not. One unknown name among the listed scopes fails the whole probe. The
    // last case rebinds d: on Probe to another discovery namespace, and the probe is not parsed at
    // all.
    struct Case {
        std::string inner;
        bool parsed;
        bool matches;
    } cases[] = {
        {">", true, true},
        {"><d:Types>dn:NetworkVideoTransmitter</d:Types>", true, true},
        {" xmlns:t=\"http://www.onvif.org/ver10/device/wsdl\"><d:Types>t:Device</d:Types>", true, true},
        {"><d:Types>x:NetworkVideoTransmitter</d:Types>", true, false},
        {"><d:Types>dn:Printer</d:Types>", true, false},
        {"><d:Scopes>onvif://www.onvif.org/name/Lobby</d:Scopes>", true, true},
        {"><d:Scopes>onvif://www.onvif.org/location</d:Scopes>", true, true},
        {"><d:Scopes>onvif://www.onvif.org/location/la</d:Scopes>", true, false},
        {"><d:Scopes>onvif://www.onvif.org/hardware/SSC335 onvif://www.onvif.org/name/Hall</d:Scopes>", true, false},
        {" xmlns:d=\"http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01\">", false, false},
    };
    for (const Case& c : cases) {
        Probe p;
        ASSERT_EQ(ParseProbe(probe(c.inner), p), c.parsed) << c.inner;
        if (!c.parsed)
            continue;
        EXPECT_EQ(p.messageId, "uuid:7");
        EXPECT_EQ(ProbeMatchesCamera(p, scopes), c.matches) << c.inner;
    }
    // The reference is a fixed prefix followed by the MAC's twelve hex digits in lower case, so
    // each MAC gives its own stable address.
    EXPECT_EQ(EndpointReference(camera.mac), "urn:uuid:5643534d-0000-1000-8000-001a2b000011");
    EXPECT_NE(EndpointReference("00:1A:2B:00:00:12"), EndpointReference(camera.mac));
    // Message IDs are random, so two calls differ.
    EXPECT_NE(RandomMessageId(), RandomMessageId());
}

// Only the first line of an image is judged: the marker, one space and a version with nothing
// after it, where a trailing carriage return is dropped. In these cases a refusal leaves version
// empty and gives a reason, while an acceptance gives none.
TEST(OnvifDeviceService, ImagesAreJudgedByTheirFirstLine)
{
    struct Case {
        const char* line;
        bool accepted;
        const char* version;
    } cases[] = {
        {"ONVIF-TEST-FIRMWARE V9.8.7", true, "V9.8.7"},
        {"ONVIF-TEST-FIRMWARE V9.8.7\r", true, "V9.8.7"},
        {"ONVIF-TEST-FIRMWARE ", false, ""},
        {"ONVIF-TEST-FIRMWARE V1 extra", false, ""},
        {"ZKWFMW22", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        std::string version, reason;
        EXPECT_EQ(JudgeOnvifImage(c.line, version, reason), c.accepted) << c.line;
        EXPECT_EQ(version, c.version) << c.line;
        EXPECT_EQ(reason.empty(), c.accepted) << c.line;
    }
}

} // namespace
} // namespace vx::camsim

// WS-Discovery: the probe reads back as a device reads it, ProbeMatches are read and tied to
// the probe, scopes give name/hardware/location, and the UDP prober against a loopback
// responder keeps loopback XAddrs only, says which it dropped, and repeats its probe once.
#include "platform/NetGuard.h"
#include "sdk/onvif/DiscoveryProber.h"
#include "sdk/onvif/MessageId.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/SoapEnvelope.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

namespace vx::onvif {
namespace {

// Builds a ProbeMatches datagram whose RelatesTo is the given id; that field is what ties a reply
// to a probe. `matchesXml` goes inside wsd:ProbeMatches.
std::string probeMatches(const std::string& relatesTo, const std::string& matchesXml)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope"
  xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery"
  xmlns:dn="http://www.onvif.org/ver10/network/wsdl" xmlns:tds="http://www.onvif.org/ver10/device/wsdl">
<SOAP-ENV:Header>
  <wsa:MessageID>urn:uuid:6f2b7a3c-0d1e-4f55-9a1b-2c3d4e5f6071</wsa:MessageID>
  <wsa:RelatesTo>)" + relatesTo + R"(</wsa:RelatesTo>
  <wsa:To SOAP-ENV:mustUnderstand="true">http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>
  <wsa:Action SOAP-ENV:mustUnderstand="true">http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>
</SOAP-ENV:Header>
<SOAP-ENV:Body><wsd:ProbeMatches>)" + matchesXml + "</wsd:ProbeMatches></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Builds one ProbeMatch with five scopes, a percent-encoded name (default "Gate%20North"), a
// location with an encoded slash and the given space-separated XAddrs. Its dn: and tds: prefixes
// resolve only inside probeMatches' envelope.
std::string match(const std::string& uuid, const std::string& xaddrs, const std::string& name = "Gate%20North")
{
    return "<wsd:ProbeMatch><wsa:EndpointReference><wsa:Address>urn:uuid:" + uuid +
           "</wsa:Address></wsa:EndpointReference><wsd:Types>dn:NetworkVideoTransmitter tds:Device</wsd:Types>"
           "<wsd:Scopes>onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/" +
           name +
           " onvif://www.onvif.org/hardware/LX-420 onvif://www.onvif.org/location/country/Somewhere%2FEast"
           " onvif://www.onvif.org/Profile/Streaming</wsd:Scopes><wsd:XAddrs>" +
           xaddrs + "</wsd:XAddrs><wsd:MetadataVersion>3</wsd:MetadataVersion></wsd:ProbeMatch>";
}

TEST(OnvifDiscoveryMessages, ProbeCarriesItsIdAndTypes)
{
    // The id must be a urn:uuid of a random (version 4) UUID in lowercase hex.
    const std::string id = NewMessageId();
    EXPECT_TRUE(std::regex_match(id, std::regex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                                "[0-9a-f]{12}")))
        << id;
    // Two calls must give different ids, or replies to one probe could be taken for another's.
    EXPECT_NE(id, NewMessageId());

    // The probe is read back with the same envelope parser used for replies, checking the header
    // fields a device reads.
    OnvifResult<ParsedEnvelope> probe = ParseEnvelope(BuildProbe(id));
    ASSERT_TRUE(probe.ok()) << probe.error.describe();
    const pugi::xml_node header = probe.value.header;
    EXPECT_EQ(TrimmedText(Child(header, ns::Addressing, "MessageID")), id);
    EXPECT_EQ(TrimmedText(Child(header, ns::Addressing, "Action")),
              "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
    EXPECT_EQ(TrimmedText(Child(header, ns::Addressing, "To")), "urn:schemas-xmlsoap-org:ws:2005:04:discovery");
    ASSERT_TRUE(IsElement(probe.value.content, ns::Discovery, "Probe"));
    const pugi::xml_node types = Child(probe.value.content, ns::Discovery, "Types");
    std::vector<QualifiedName> resolved;
    // Each type is resolved through the namespace declarations in scope at Types, so the check
    // depends on namespaces, not on the prefixes chosen.
    for (const std::string& type : SplitWhitespace(types.child_value()))
        resolved.push_back(ResolveQName(types, type));
    EXPECT_EQ(resolved, (std::vector<QualifiedName>{{ns::Network, "NetworkVideoTransmitter"}, {ns::Device, "Device"}}));
}

TEST(OnvifDiscoveryMessages, ReadsProbeMatchesOfThisProbeOnly)
{
    const std::string id = "urn:uuid:0a1b2c3d-0000-4000-8000-000000000001";
    // One XAddr is IPv6 link-local; the parser keeps both, because dropping non-loopback addresses
    // is the prober's job.
    const std::string datagram =
        probeMatches(id, match("11111111-2222-4333-8444-555555555555",
                               "http://127.0.0.1:8080/onvif/device_service http://[fe80::1]/onvif/device_service"));
    OnvifResult<std::vector<ProbeMatch>> read = ParseProbeMatches(datagram, id);
    ASSERT_TRUE(read.ok()) << read.error.describe();
    ASSERT_EQ(read.value.size(), 1u);
    const ProbeMatch& found = read.value[0];
    EXPECT_EQ(found.endpointAddress, "urn:uuid:11111111-2222-4333-8444-555555555555");
    EXPECT_TRUE(found.isNetworkVideoTransmitter());
    EXPECT_EQ(found.xaddrs, (std::vector<std::string>{"http://127.0.0.1:8080/onvif/device_service",
                                                      "http://[fe80::1]/onvif/device_service"}));
    EXPECT_EQ(found.scopes.size(), 5u);
    EXPECT_EQ(found.metadataVersion, 3u);
    // The name scope's "%20" is decoded to a space.
    EXPECT_EQ(found.summary.name, "Gate North");
    EXPECT_EQ(found.summary.hardware, "LX-420");
    // The location keeps everything after "location/", with "%2F" decoded to '/'.
    EXPECT_EQ(found.summary.location, "country/Somewhere/East");

    // The first refused datagram is the valid one above, read against another id, so its refusal
    // comes from RelatesTo alone.
    const struct {
        const char* name;
        std::string datagram;
    } refused[] = {
        {"another probe's reply", datagram},
        {"a probe, not matches", BuildProbe(id)},
        {"not XML", "hello"},
    };
    for (const auto& item : refused)
        EXPECT_FALSE(ParseProbeMatches(item.datagram, "urn:uuid:other").ok()) << item.name;
    // A reply tied to another probe is reported as UnexpectedReply.
    EXPECT_EQ(ParseProbeMatches(datagram, "urn:uuid:other").error.status, OnvifStatus::UnexpectedReply);
}

TEST(OnvifDiscoveryScopes, DecodesAndSplits)
{
    const struct {
        const char* in;
        const char* out;
    } decoded[] = {{"Gate%20North", "Gate North"}, {"a%2fb", "a/b"}, {"100%", "100%"}, {"%zz", "%zz"}, {"%4", "%4"}};
    for (const auto& item : decoded)
        EXPECT_EQ(PercentDecode(item.in), item.out) << item.in;
    // Any run of spaces, tabs, CR or LF separates items, and empty items are dropped.
    EXPECT_EQ(SplitWhitespace("  a\tb\r\n c "), (std::vector<std::string>{"a", "b", "c"}));
    // The first onvif name scope wins, a scope with another scheme is ignored even if its path has
    // /name/, and a missing hardware scope leaves hardware empty.
    const ScopeSummary summary = SummarizeScopes({"onvif://www.onvif.org/name/First", "onvif://www.onvif.org/name/Second",
                                                  "http://vendor.example/name/Other"});
    EXPECT_EQ(summary.name, "First");
    EXPECT_TRUE(summary.hardware.empty());
}

TEST(OnvifLabEndpoints, ParsesTheList)
{
    // Entries are comma-separated host:port pairs, with spaces allowed after the comma; addresses
    // come back as 32-bit numbers, 0x7F000001 for 127.0.0.1.
    const auto two = ParseLabEndpoints("127.0.0.1:3702, 127.0.0.2:40000");
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, (std::vector<UdpEndpoint>{{0x7F000001, 3702}, {0x7F000002, 40000}}));
    // An empty list is a valid, empty result, which differs from nullopt for a malformed one.
    EXPECT_EQ(ParseLabEndpoints(""), std::optional<std::vector<UdpEndpoint>>(std::vector<UdpEndpoint>{}));
    // Refused in turn: no port, port 0, a port above 65535, a host name, a trailing comma and a
    // port with a letter.
    for (const char* bad : {"127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000", "host:3702", "127.0.0.1:3702,",
                            "127.0.0.1:37x2"})
        EXPECT_FALSE(ParseLabEndpoints(bad).has_value()) << bad;
}

// A UDP responder on 127.0.0.1:<free port>: answers each probe with what `answer` makes of its
// MessageID (several datagrams possible), once per MessageID as a device does; the first `lose`
// probes are lost on the way (counted, never answered). Stops by itself after its lifetime.
class ProbeResponder {
public:
    using Answer = std::function<std::vector<std::string>(const std::string& messageId)>;
    explicit ProbeResponder(Answer answer, int lose = 0)
        : m_answer(std::move(answer)), m_lose(lose)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // The thread starts only after the socket is bound and the port is known.
        m_thread = std::thread([this] { run(); });
    }
    // Stop, then join, then close: the thread uses m_fd until it returns, and the 20 ms poll lets
    // it see m_stop quickly.
    ~ProbeResponder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    uint16_t port() const { return m_port; }
    // Atomic, so the test thread can read it while run() increments it.
    int probesSeen() const { return m_probes; }
    // Returns a copy taken under the lock, since run() appends on its own thread.
    std::vector<std::string> messageIds() const
    {
        std::lock_guard guard(m_idsLock);
        return m_ids;
    }

private:
    void run()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string buffer(65536, '\0');
        while (!m_stop && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{m_fd, POLLIN, 0};
            // A 20 ms wait bounds how long m_stop goes unseen; a timeout or poll error just goes
            // round the loop again.
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t got =
                ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got <= 0)
                continue;
            OnvifResult<ParsedEnvelope> probe = ParseEnvelope(std::string_view(buffer.data(), static_cast<size_t>(got)));
            // Datagrams that are not a Probe are neither counted nor answered.
            if (!probe.ok() || !IsElement(probe.value.content, ns::Discovery, "Probe"))
                continue;
            ++m_probes;
            const std::string id = TrimmedText(Child(probe.value.header, ns::Addressing, "MessageID"));
            {
                std::lock_guard guard(m_idsLock);
                // `repeated` is worked out before this id is appended, so it means the id was seen
                // on an earlier datagram.
                const bool repeated = std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
                m_ids.push_back(id);
                // A lost probe is still counted and recorded, but not marked answered. With lose =
                // 1, the first probe with id X is dropped; its repetition is a repeat of X, but X
                // is not in m_answered, so it gets the reply.
                if (m_lose > 0) {
                    --m_lose;
                    continue;
                }
                // A repetition of a probe already answered is dropped, so each id is answered at
                // most once.
                if (repeated && m_answered.contains(id))
                    continue;
                m_answered.insert(id);
            }
            // `m_answer` runs outside the lock, and every datagram it returns goes back to the
            // probe's sender.
            for (const std::string& reply : m_answer(id))
                ::sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    Answer m_answer;
    int m_lose;
    mutable std::mutex m_idsLock;
    std::vector<std::string> m_ids;    // of every probe seen, in order
    // Ids that got an answer.
    std::set<std::string> m_answered;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_probes{0};
    std::thread m_thread;
};

TEST(OnvifDiscoveryProber, CollectsMatchesFromLabEndpoints)
{
    // The loopback-only guard must already be on, so this test runs under the same rule the guard
    // test checks.
    ASSERT_TRUE(platform::NetGuardLoopbackOnly());
    // Each answered probe gets four datagrams: another probe's reply, the real match with one
    // loopback and one outside XAddr, non-XML, and the same device again with another XAddr.
    ProbeResponder first([](const std::string& id) {
        return std::vector<std::string>{
            probeMatches("urn:uuid:someone-else", match("99999999-0000-4000-8000-000000000000", "http://127.0.0.1:1/")),
            probeMatches(id, match("11111111-0000-4000-8000-000000000001",
                                   "http://127.0.0.1:18080/onvif/device_service http://192.0.2.7/onvif/device_service")),
            "not xml at all",
            // The same device again (answering over a second path): the first reply counts.
            probeMatches(id, match("11111111-0000-4000-8000-000000000001", "http://127.0.0.1:9/other")),
        };
    });
    ProbeResponder second([](const std::string& id) {
        return std::vector<std::string>{probeMatches(
            id, match("22222222-0000-4000-8000-000000000002", "http://127.0.0.2:80/onvif/device_service", "Yard"))};
    });
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);

    ProbeOptions options;
    options.labEndpoints = {{0x7F000001, first.port()}, {0x7F000001, second.port()}};
    options.listenMs = 1500;
    const ProbeOutcome outcome = RunProbe(options);

    ASSERT_TRUE(outcome.ok()) << outcome.error.describe();
    // The prober sends each probe twice; the responder answers only the first, so each datagram
    // below comes once.
    EXPECT_EQ(first.probesSeen(), 2) << "the probe and its repetition";
    EXPECT_EQ(second.probesSeen(), 2);
    // Two endpoints times two sends.
    EXPECT_EQ(outcome.probesSent, 4u);
    ASSERT_EQ(outcome.matches.size(), 2u);
    std::map<std::string, const ProbeMatch*> byEndpoint;
    for (const ProbeMatch& found : outcome.matches)
        byEndpoint[found.endpointAddress] = &found;
    const ProbeMatch* gate = byEndpoint["urn:uuid:11111111-0000-4000-8000-000000000001"];
    const ProbeMatch* yard = byEndpoint["urn:uuid:22222222-0000-4000-8000-000000000002"];
    ASSERT_TRUE(gate && yard);
    EXPECT_EQ(gate->xaddrs, std::vector<std::string>{"http://127.0.0.1:18080/onvif/device_service"});
    EXPECT_EQ(yard->xaddrs, std::vector<std::string>{"http://127.0.0.2:80/onvif/device_service"});
    EXPECT_EQ(yard->summary.name, "Yard");
    // Tracing the four datagrams from `first`: the other RelatesTo and the non-XML datagram are
    // rejected, while the duplicate match is merged rather than counted here.
    EXPECT_EQ(outcome.repliesRejected, 2u) << "the other probe's reply and the non-XML datagram";
    ASSERT_EQ(outcome.ignored.size(), 1u);
    // Only the outside XAddr from the gate's first reply is dropped, and it is named with its
    // device.
    EXPECT_EQ(outcome.ignored[0].xaddr, "http://192.0.2.7/onvif/device_service");
    EXPECT_EQ(outcome.ignored[0].endpointAddress, "urn:uuid:11111111-0000-4000-8000-000000000001");
}

// The first probe never arrives (a datagram lost on a busy network): its repetition, with the
// same MessageID, finds the device all the same.
TEST(OnvifDiscoveryProber, AProbeLostOnTheWayIsMadeUpByItsRepetition)
{
    // The final 1 makes the responder lose the first probe; see run() for how the repetition then
    // gets its answer.
    ProbeResponder lossy(
        [](const std::string& id) {
            return std::vector<std::string>{probeMatches(id, match("44444444-0000-4000-8000-000000000004",
                                                                   "http://127.0.0.1:18081/onvif/device_service"))};
        },
        1);
    ProbeOptions options;
    options.labEndpoints = {{0x7F000001, lossy.port()}};
    options.listenMs = 1000;
    const ProbeOutcome outcome = RunProbe(options);
    ASSERT_TRUE(outcome.ok()) << outcome.error.describe();
    ASSERT_EQ(outcome.matches.size(), 1u);
    EXPECT_EQ(outcome.matches[0].endpointAddress, "urn:uuid:44444444-0000-4000-8000-000000000004");
    const std::vector<std::string> ids = lossy.messageIds();
    // Both probes reached the responder and carried the outcome's single MessageID, since the
    // repetition reuses it.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], outcome.messageId);
    EXPECT_EQ(ids[1], outcome.messageId);
}

TEST(OnvifDiscoveryProber, NamesEveryDroppedXAddr)
{
    ProbeResponder responder([](const std::string& id) {
        return std::vector<std::string>{probeMatches(
            id, match("33333333-0000-4000-8000-000000000003",
                      "http://192.0.2.7/onvif/device_service http://10.1.1.1/onvif/device_service"))};
    });
    ProbeOptions options;
    options.labEndpoints = {{0x7F000001, responder.port()}};
    options.listenMs = 1000;
    const ProbeOutcome outcome = RunProbe(options);
    ASSERT_TRUE(outcome.ok()) << outcome.error.describe();
    ASSERT_EQ(outcome.matches.size(), 1u);
    // A device whose XAddrs are all outside loopback is still reported, with an empty address
    // list.
    EXPECT_TRUE(outcome.matches[0].xaddrs.empty());
    // Each dropped address is listed separately, in reply order, with a non-empty reason.
    ASSERT_EQ(outcome.ignored.size(), 2u);
    EXPECT_EQ(outcome.ignored[0].xaddr, "http://192.0.2.7/onvif/device_service");
    EXPECT_EQ(outcome.ignored[1].xaddr, "http://10.1.1.1/onvif/device_service");
    EXPECT_FALSE(outcome.ignored[0].reason.empty());
}

TEST(OnvifDiscoveryProber, TheGuardRefusesMulticastAndOutsideEndpoints)
{
    ASSERT_TRUE(platform::NetGuardLoopbackOnly());
    const struct {
        const char* name;
        std::vector<UdpEndpoint> endpoints;
    } cases[] = {
        {"no lab endpoints: multicast would be needed", {}},
        {"an endpoint outside loopback", {{0x7F000001, 3702}, {0xC0000207, 3702}}},
    };
    for (const auto& item : cases) {
        ProbeOptions options;
        options.labEndpoints = item.endpoints;
        options.listenMs = 100;
        const ProbeOutcome outcome = RunProbe(options);
        EXPECT_EQ(outcome.error.status, OnvifStatus::GuardRefused) << item.name;
        // An empty messageId is taken as the sign that no probe was built or sent.
        EXPECT_TRUE(outcome.messageId.empty()) << item.name << ": nothing was sent";
    }
}

TEST(OnvifDiscoveryProber, StopTokenEndsTheListening)
{
    ProbeResponder silent([](const std::string&) { return std::vector<std::string>{}; });
    ProbeOptions options;
    options.labEndpoints = {{0x7F000001, silent.port()}};
    options.listenMs = 600000; // only the stop can end it within the test's time
    std::stop_source stop;
    ProbeOutcome outcome;
    // RunProbe runs on its own thread, so the test can stop it while it listens.
    std::thread prober([&] { outcome = RunProbe(options, stop.get_token()); });
    // Waits up to 4000 × 5 ms, 20 seconds, for the first probe to arrive.
    for (int i = 0; i < 4000 && silent.probesSeen() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool probed = silent.probesSeen() == 1;
    // The stop ends a listen that would otherwise last 600 seconds.
    stop.request_stop();
    prober.join();
    EXPECT_TRUE(probed);
    // A stopped probe still counts as ok with no matches, unlike UploadFirmware, which reports
    // Cancelled.
    EXPECT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.matches.empty());
}

} // namespace
} // namespace vx::onvif

/*
 * Runs one WS-Discovery probe. destinationsFor picks unicast lab endpoints or the multicast group,
 * depending on the loopback guard. prepareSocket binds and configures one UDP socket, and
 * sendToAll sends the probe. RunProbe's loop then polls in short slices, resends the probe once at
 * a random delay, and parses each datagram against the probe's MessageID. Matches are kept once
 * per endpoint address up to maxMatches, and their XAddrs are filtered through CheckUrlAllowed.
 * Failures before listening end the probe with outcome.error; failures while listening never stop
 * the loop.
 */
#include "sdk/onvif/DiscoveryProber.h"

#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/onvif/HttpGuard.h"
#include "sdk/onvif/MessageId.h"
#include "sdk/onvif/OnvifCrypto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>

namespace vx::onvif {
namespace {

constexpr uint32_t MulticastGroup = 0xEFFFFFFA; // 239.255.255.250
// Each wait on the socket is at most this long, so a stop request is seen promptly.
constexpr int PollSliceMs = 50;
// 65536 bytes is more than the largest UDP payload, so recv never truncates a reply.
constexpr size_t MaxDatagramBytes = 65536;

// Owns the descriptor and closes it once, since copying is deleted. m_fd is negative when socket()
// failed, which prepareSocket checks.
class UdpSocket {
public:
    UdpSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Both arguments are in host order and are converted to network order here.
sockaddr_in socketAddress(uint32_t ip, uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    return address;
}

std::string dotted(uint32_t ip)
{
    char text[16];
    return std::string(platform::FormatIpv4(ip, text));
}

// The destinations of the probe, or an error when the guard forbids what was asked.
OnvifError destinationsFor(const ProbeOptions& options, std::vector<UdpEndpoint>& out)
{
    // Lab endpoints take precedence, and no multicast is sent when any are given. Every endpoint
    // is checked first, so one refused endpoint fails the whole probe.
    if (!options.labEndpoints.empty()) {
        for (const UdpEndpoint& endpoint : options.labEndpoints)
            if (!platform::NetGuardAllows(endpoint.ip))
                return MakeError(OnvifStatus::GuardRefused,
                                 "the loopback guard refuses the discovery endpoint " + dotted(endpoint.ip));
        out = options.labEndpoints;
        return {};
    }
    if (platform::NetGuardLoopbackOnly())
        return MakeError(OnvifStatus::GuardRefused,
                         "the loopback guard allows no multicast probe; list the simulators in VEXMUND_ONVIF_LAB");
    out = {UdpEndpoint{MulticastGroup, WsDiscoveryPort}};
    return {};
}

OnvifError prepareSocket(const UdpSocket& socket, const ProbeOptions& options, bool multicast)
{
    if (socket.fd() < 0)
        return MakeError(OnvifStatus::TransportError, "no UDP socket");
    // Every camera answers the probe at once: a bench of hundreds overflows the default
    // receive buffer (a few hundred kilobytes), and the kernel drops the rest. Room for about
    // 2 000 answers (the kernel may cap it lower; a smaller buffer is no error).
    const int receiveBuffer = 4 * 1024 * 1024;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Bound to the adapter (or any address) so the replies come back to this port.
    const sockaddr_in local = socketAddress(multicast ? options.adapterAddress : 0, 0);
    // Port 0 lets the kernel choose the source port. In the lab case multicast is false, so the
    // socket binds to any address.
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return MakeError(OnvifStatus::TransportError, "cannot bind the discovery socket");
    if (multicast) {
        in_addr interface{};
        interface.s_addr = htonl(options.adapterAddress);
        const unsigned char ttl = 1;
        // A failed SO_RCVBUF above is ignored, but failing to set the multicast interface or TTL
        // ends the probe.
        if (::setsockopt(socket.fd(), IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) != 0 ||
            ::setsockopt(socket.fd(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
            return MakeError(OnvifStatus::TransportError, "cannot set the multicast interface");
    }
    return {};
}

// Drops the XAddrs the guard does not allow from the match, noting each.
void filterXAddrs(ProbeMatch& match, std::vector<IgnoredXAddr>& ignored)
{
    std::vector<std::string> kept;
    // An allowed xaddr is moved out, and a refused one is copied; the emptied strings disappear
    // when match.xaddrs is replaced after the loop.
    for (std::string& xaddr : match.xaddrs) {
        const OnvifError check = CheckUrlAllowed(xaddr);
        if (check.ok())
            kept.push_back(std::move(xaddr));
        else
            ignored.push_back(IgnoredXAddr{match.endpointAddress, xaddr, check.message});
    }
    match.xaddrs = std::move(kept);
}

// The datagrams that left whole.
size_t sendToAll(const UdpSocket& socket, const std::string& probe, const std::vector<UdpEndpoint>& destinations)
{
    size_t sent = 0;
    for (const UdpEndpoint& destination : destinations) {
        const sockaddr_in to = socketAddress(destination.ip, destination.port);
        // A partial send counts as not sent.
        if (::sendto(socket.fd(), probe.data(), probe.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
            static_cast<ssize_t>(probe.size()))
            ++sent;
    }
    return sent;
}

// When the probe is sent again (nominal ms after the first); none without random bytes.
std::optional<uint32_t> repeatDelayMs()
{
    std::string bytes;
    if (!RandomBytes(2, bytes) || bytes.size() < 2)
        return std::nullopt;
    // The span is 250 - 50 + 1 = 201. For example, bytes 0x03 0xE8 give value 1000; 1000 % 201 =
    // 196, so the repeat comes at 246 ms.
    const uint32_t span = ProbeRepeatMaxDelayMs - ProbeRepeatMinDelayMs + 1;
    const uint32_t value = (uint32_t{static_cast<uint8_t>(bytes[0])} << 8) | static_cast<uint8_t>(bytes[1]);
    return ProbeRepeatMinDelayMs + value % span;
}

} // namespace

ProbeOutcome RunProbe(const ProbeOptions& options, std::stop_token stop)
{
    ProbeOutcome outcome;
    std::vector<UdpEndpoint> destinations;
    outcome.error = destinationsFor(options, destinations);
    if (!outcome.ok())
        return outcome;
    outcome.messageId = NewMessageId();
    // An empty MessageID means no random bytes were available, so it is checked before a socket is
    // opened.
    if (outcome.messageId.empty()) {
        outcome.error = MakeError(OnvifStatus::TransportError, "no random bytes for the MessageID");
        return outcome;
    }
    UdpSocket socket;
    // Multicast setup applies only without lab endpoints, the same choice destinationsFor made.
    outcome.error = prepareSocket(socket, options, options.labEndpoints.empty());
    if (!outcome.ok())
        return outcome;

    const std::string probe = BuildProbe(outcome.messageId);
    outcome.probesSent = sendToAll(socket, probe, destinations);
    // Sending to even one destination is enough to go on listening.
    if (outcome.probesSent == 0) {
        outcome.error = MakeError(OnvifStatus::TransportError, "the probe could not be sent");
        return outcome;
    }

    std::set<std::string> seen;
    std::string buffer(MaxDatagramBytes, '\0');
    const uint32_t start = platform::GetTickCount();
    std::optional<uint32_t> repeatAt = repeatDelayMs();
    while (!stop.stop_requested()) {
        // Unsigned subtraction keeps elapsed right even when the tick counter wraps past 2^32.
        const uint32_t elapsed = platform::GetTickCount() - start;
        if (elapsed >= options.listenMs)
            break;
        // The repeat fires once and is then cleared. Without random bytes it is never scheduled.
        if (repeatAt && elapsed >= *repeatAt) {
            outcome.probesSent += sendToAll(socket, probe, destinations);
            repeatAt.reset();
        }
        const uint32_t until = repeatAt ? std::min(*repeatAt, options.listenMs) : options.listenMs;
        // The wait runs to the next deadline, either the repeat or the end of listening, and is
        // capped at 50 ms. For example, at elapsed 30, repeat 120 and listen 3000, it waits
        // min(scaled 90, 50) ms.
        const int waitMs = std::min(platform::ScaledIntervalMs(until - elapsed), PollSliceMs);
        pollfd entry{socket.fd(), POLLIN, 0};
        // On a timeout, a poll error or no data, the loop goes back to re-check the stop token and
        // the clock.
        if (::poll(&entry, 1, waitMs) <= 0 || !(entry.revents & POLLIN))
            continue;
        const ssize_t received = ::recv(socket.fd(), buffer.data(), buffer.size(), 0);
        if (received <= 0)
            continue;
        OnvifResult<std::vector<ProbeMatch>> matches =
            ParseProbeMatches(std::string_view(buffer.data(), static_cast<size_t>(received)), outcome.messageId);
        if (!matches.ok()) {
            ++outcome.repliesRejected;
            continue;
        }
        for (ProbeMatch& match : matches.value) {
            // Repeats of a known endpoint, such as answers to the resent probe, are skipped
            // without being counted.
            if (seen.contains(match.endpointAddress))
                continue;
            // A dropped endpoint is never added to seen, so each further reply from it counts
            // again in matchesDropped.
            if (outcome.matches.size() >= options.maxMatches) {
                ++outcome.matchesDropped;
                continue;
            }
            seen.insert(match.endpointAddress);
            // Filtering runs after deduplication; a match whose every XAddr is refused is still
            // kept, with an empty list.
            filterXAddrs(match, outcome.ignored);
            outcome.matches.push_back(std::move(match));
        }
    }
    return outcome;
}

} // namespace vx::onvif

#pragma once
// A WS-Discovery probe over UDP: one Probe, sent again once with the same MessageID after a
// random 50-250 ms (SOAP-over-UDP's repetition, for a datagram lost on a busy network; devices
// answer a repeated MessageID at most once and the matches are kept once per endpoint anyway),
// then the ProbeMatches collected for a bounded listening time (platform clock, so the time
// scale applies), interruptible by a stop token.
//
// Where the probe goes:
//   - lab endpoints given (VEXMUND_ONVIF_LAB): unicast to each, never to the multicast group;
//   - otherwise, with the loopback guard off: the multicast group 239.255.255.250:3702 from
//     the given adapter address (TTL 1, as WS-Discovery asks);
//   - with the guard on and no lab endpoints: nothing is sent (GuardRefused).
// Under the guard a lab endpoint outside 127.0.0.0/8 is refused, and every XAddr that is no
// loopback URL is dropped from its match and listed in `ignored`, so the caller can say so.

#include "sdk/onvif/LabEndpoints.h"
#include "sdk/onvif/ProbeMessages.h"

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

namespace vx::onvif {

constexpr uint16_t WsDiscoveryPort = 3702;
// SOAP-over-UDP's repetition of a request: once more, after a random delay in this range.
constexpr uint32_t ProbeRepeatMinDelayMs = 50;
constexpr uint32_t ProbeRepeatMaxDelayMs = 250;

struct ProbeOptions {
    std::vector<UdpEndpoint> labEndpoints;
    uint32_t adapterAddress = 0;  // multicast: the interface to send from (host order), 0 any
    uint32_t listenMs = 3000;     // nominal milliseconds
    size_t maxMatches = 4096;     // distinct endpoints kept; later ones are counted, not kept
};

struct IgnoredXAddr {
    std::string endpointAddress;
    std::string xaddr;
    std::string reason;
};

struct ProbeOutcome {
    OnvifError error;                 // the probe could not be sent (nothing collected then)
    std::string messageId;
    size_t probesSent = 0;            // datagrams sent, the repetition included
    std::vector<ProbeMatch> matches;  // one per endpoint address, first reply wins
    std::vector<IgnoredXAddr> ignored;
    size_t repliesRejected = 0;       // malformed, too large, or relating to another probe
    size_t matchesDropped = 0;        // past maxMatches
    bool ok() const { return error.ok(); }
};

ProbeOutcome RunProbe(const ProbeOptions& options, std::stop_token stop = {});

} // namespace vx::onvif

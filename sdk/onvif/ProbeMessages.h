#pragma once
// WS-Discovery (2005/04) over SOAP 1.2 with WS-Addressing 2004/08: the Probe for ONVIF
// devices (dn:NetworkVideoTransmitter and tds:Device) and the ProbeMatches they answer with.

#include "sdk/onvif/DiscoveryScopes.h"
#include "sdk/onvif/OnvifError.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::onvif {

struct ProbeMatch {
    std::string endpointAddress;          // EndpointReference/Address (urn:uuid:... mostly)
    std::vector<QualifiedName> types;     // resolved QNames
    std::vector<std::string> scopes;
    std::vector<std::string> xaddrs;      // device service URLs
    unsigned metadataVersion = 0;
    ScopeSummary summary;                 // name, hardware, location from the scopes
    bool isNetworkVideoTransmitter() const;
};

// The Probe datagram with this MessageID (see NewMessageId).
std::string BuildProbe(const std::string& messageId);

// Reads one reply datagram. UnexpectedReply when it is no ProbeMatches or its RelatesTo is not
// `probeMessageId` (a reply to someone else's probe); the XML bounds of ParseXml apply.
OnvifResult<std::vector<ProbeMatch>> ParseProbeMatches(std::string_view datagram, const std::string& probeMessageId);

} // namespace vx::onvif

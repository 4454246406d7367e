/*
 * Writes the WS-Discovery Probe and reads ProbeMatches replies. BuildProbe embeds a
 * caller-supplied MessageID. ParseProbeMatches accepts a reply only if its SOAP envelope parses,
 * its Action and Body element are ProbeMatches, and its RelatesTo equals that same ID. It then
 * copies each match's endpoint, resolved types, scopes, service URLs and metadata version, and
 * derives the scope summary from the split scopes.
 */
#include "sdk/onvif/ProbeMessages.h"

#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/SoapEnvelope.h"
#include "sdk/onvif/XmlEscape.h"

#include <charconv>

namespace vx::onvif {
namespace {

constexpr const char* ProbeAction = "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe";
constexpr const char* ProbeMatchesAction = "http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches";
constexpr const char* DiscoveryTo = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
constexpr const char* AnonymousRole = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";
// A datagram holds a few matches; a device announcing thousands is not one to keep reading.
constexpr size_t MaxMatchesPerReply = 64;

// Reads a leading decimal number; text that does not start with a digit, or that overflows
// unsigned, leaves 0, so "12x" gives 12 and "abc" gives 0.
unsigned unsignedOf(const std::string& text)
{
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

bool ProbeMatch::isNetworkVideoTransmitter() const
{
    // Compared by namespace URI and local name, so any prefix the device chose for the network
    // namespace matches.
    for (const QualifiedName& type : types)
        if (type.ns == ns::Network && type.local == "NetworkVideoTransmitter")
            return true;
    return false;
}

std::string BuildProbe(const std::string& messageId)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    xml += "<s:Envelope xmlns:s=\"";
    xml += ns::Soap;
    xml += "\" xmlns:a=\"";
    xml += ns::Addressing;
    xml += "\" xmlns:d=\"";
    xml += ns::Discovery;
    xml += "\" xmlns:dn=\"";
    xml += ns::Network;
    xml += "\" xmlns:tds=\"";
    xml += ns::Device;
    xml += "\"><s:Header>";
    xml += std::string("<a:Action s:mustUnderstand=\"1\">") + ProbeAction + "</a:Action>";
    xml += "<a:MessageID>" + XmlEscape(messageId) + "</a:MessageID>";
    xml += std::string("<a:ReplyTo><a:Address>") + AnonymousRole + "</a:Address></a:ReplyTo>";
    xml += std::string("<a:To s:mustUnderstand=\"1\">") + DiscoveryTo + "</a:To>";
    // The Types list uses the dn and tds prefixes declared on the envelope above.
    xml += "</s:Header><s:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types></d:Probe>";
    xml += "</s:Body></s:Envelope>";
    return xml;
}

OnvifResult<std::vector<ProbeMatch>> ParseProbeMatches(std::string_view datagram, const std::string& probeMessageId)
{
    OnvifResult<std::vector<ProbeMatch>> result;
    OnvifResult<ParsedEnvelope> envelope = ParseEnvelope(datagram);
    if (!envelope.ok()) {
        result.error = std::move(envelope.error);
        return result;
    }
    const pugi::xml_node header = envelope.value.header;
    const std::string action = TrimmedText(Child(header, ns::Addressing, "Action"));
    const std::string relatesTo = TrimmedText(Child(header, ns::Addressing, "RelatesTo"));
    const pugi::xml_node matches = envelope.value.content;
    // A fault or malformed datagram has already returned above; here a well-formed envelope with
    // another action or Body element is refused before its RelatesTo is looked at.
    if (action != ProbeMatchesAction || !IsElement(matches, ns::Discovery, "ProbeMatches")) {
        result.error = MakeError(OnvifStatus::UnexpectedReply, "not a ProbeMatches message");
        return result;
    }
    if (relatesTo != probeMessageId) {
        result.error = MakeError(OnvifStatus::UnexpectedReply, "ProbeMatches relates to " + relatesTo +
                                                                   ", not to this probe");
        return result;
    }
    for (const pugi::xml_node element : Children(matches, ns::Discovery, "ProbeMatch")) {
        // The cap counts kept matches only; entries dropped for lacking an address do not use up
        // the 64.
        if (result.value.size() >= MaxMatchesPerReply)
            break;
        ProbeMatch match;
        match.endpointAddress =
            TrimmedText(Descend(element, {{ns::Addressing, "EndpointReference"}, {ns::Addressing, "Address"}}));
        const pugi::xml_node types = Child(element, ns::Discovery, "Types");
        // Each QName in Types is resolved against the namespace declarations in scope at the Types
        // element.
        for (const std::string& type : SplitWhitespace(types.child_value()))
            match.types.push_back(ResolveQName(types, type));
        match.scopes = SplitWhitespace(Child(element, ns::Discovery, "Scopes").child_value());
        match.xaddrs = SplitWhitespace(Child(element, ns::Discovery, "XAddrs").child_value());
        match.metadataVersion = unsignedOf(TrimmedText(Child(element, ns::Discovery, "MetadataVersion")));
        match.summary = SummarizeScopes(match.scopes);
        if (!match.endpointAddress.empty())
            result.value.push_back(std::move(match));
    }
    return result;
}

} // namespace vx::onvif

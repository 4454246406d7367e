/*
 * Reads WS-Discovery Probe datagrams and writes the ProbeMatches reply for a camera. ParseProbe
 * checks the action and its namespace, then resolves each type's prefix against the xmlns
 * declarations in force at the Types element. ProbeMatchesCamera compares those types and the
 * probe's scopes with the list CameraScopes builds. EndpointReference and RandomMessageId supply
 * the identifiers that ProbeMatchesMessage puts into the envelope. The camera's names go into the
 * scopes as percent-encoded UTF-8.
 */
#include "camsim/OnvifDiscovery.h"

#include "camsim/OnvifSoap.h"
#include "camsim/TextCodec.h"

#include <openssl/rand.h>
#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <sstream>

namespace vx::camsim {
namespace {

// The namespace bound to a prefix where this element stands ("" for the default namespace).
std::string namespaceOf(const TiXmlElement* element, std::string_view prefix)
{
    // An empty prefix looks up the default namespace, which a plain xmlns attribute declares.
    const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // Walks from the element up through its ancestors, so the nearest declaration wins;
    // non-element parents such as the document are passed over. Returns empty when the prefix is
    // declared nowhere.
    for (const TiXmlNode* node = element; node; node = node->Parent())
        if (const TiXmlElement* e = node->ToElement(); e && e->Attribute(attribute.c_str()))
            return e->Attribute(attribute.c_str());
    return {};
}

std::string elementNamespace(const TiXmlElement* element)
{
    const std::string_view name = element->Value();
    const size_t colon = name.find(':');
    // "d:Probe" looks up prefix d; a name without a colon uses the default namespace.
    return namespaceOf(element, colon == std::string_view::npos ? std::string_view() : name.substr(0, colon));
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    // Splits on any whitespace, so runs of blanks give no empty words.
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string percentEncoded(std::string_view text)
{
    std::string out;
    // Each byte that is not unreserved becomes %XX in upper-case hex, including each byte of a
    // multi-byte UTF-8 character; a space becomes "%20".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// A scope's path segments after its scheme and authority ("onvif://www.onvif.org/name/x").
bool scopeMatches(const std::string& wanted, const std::string& offered)
{
    if (offered.compare(0, wanted.size(), wanted) != 0)
        return false;
    // After the character prefix matches, it must end at a segment boundary: ".../name" matches
    // ".../name" and ".../name/x" but not ".../namex". A wanted scope ending in '/' matches
    // whatever follows.
    return wanted.size() == offered.size() || wanted.back() == '/' || offered[wanted.size()] == '/';
}

} // namespace

bool ParseProbe(std::string_view datagram, Probe& probe)
{
    SoapMessage message;
    if (!message.parse(datagram) || message.action() != "Probe" ||
        elementNamespace(message.actionElement()) != DiscoveryNamespace)
        return false;
    // Reset only after the checks pass, so probe is untouched on false and keeps nothing from an
    // earlier probe on true.
    probe = {};
    probe.messageId = message.messageId();
    // A Types or Scopes element without text adds nothing.
    if (const TiXmlElement* types = ChildNamed(message.actionElement(), "Types"); types && types->GetText())
        for (const std::string& qname : words(types->GetText())) {
            const size_t colon = qname.find(':');
            const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
            // Each prefix is resolved at the Types element, so "dn:NetworkVideoTransmitter" gives
            // the namespace bound to dn there. An undeclared prefix gives an empty namespace,
            // which matches neither accepted type.
            probe.types.emplace_back(namespaceOf(types, prefix), std::string(LocalName(qname)));
        }
    if (const TiXmlElement* scopes = ChildNamed(message.actionElement(), "Scopes"); scopes && scopes->GetText())
        probe.scopes = words(scopes->GetText());
    return true;
}

bool ProbeMatchesCamera(const Probe& probe, const std::vector<std::string>& cameraScopes)
{
    // A probe that names no types and no scopes matches every camera; each named type must be one
    // of the two accepted pairs.
    for (const auto& [ns, local] : probe.types)
        if (!(ns == NetworkWsdlNamespace && local == "NetworkVideoTransmitter") &&
            !(ns == DeviceWsdlNamespace && local == "Device"))
            return false;
    // Every wanted scope needs a match somewhere in the camera's list.
    for (const std::string& wanted : probe.scopes) {
        bool found = false;
        for (const std::string& offered : cameraScopes)
            found = found || scopeMatches(wanted, offered);
        if (!found)
            return false;
    }
    return true;
}

std::string EndpointReference(const std::string& mac)
{
    std::string node;
    // Keeps only the hex digits, lower-cased, so separators of any kind drop out:
    // "00:1A:2B:3C:4D:5E" gives "001a2b3c4d5e".
    for (char c : mac)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            node += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Pads with zeros and cuts to 12 digits, so a short or long MAC still yields a 12-digit node.
    node = (node + "000000000000").substr(0, 12);
    return "urn:uuid:5643534d-0000-1000-8000-" + node;
}

std::vector<std::string> CameraScopes(const CameraSpec& camera)
{
    std::string name, hardware;
    // An empty title falls back to the serial, and an empty firmwareIdentify falls back to the
    // type.
    GbkToUtf8(camera.title.empty() ? camera.serial : camera.title, name);
    GbkToUtf8(camera.firmwareIdentify.empty() ? camera.type : camera.firmwareIdentify, hardware);
    const std::string base = "onvif://www.onvif.org/";
    return {base + "type/video_encoder", base + "type/Network_Video_Transmitter", base + "Profile/Streaming",
            base + "name/" + percentEncoded(name), base + "hardware/" + percentEncoded(hardware),
            base + "location/lab"};
}

std::string RandomMessageId()
{
    unsigned char b[16];
    // When the random source fails, a fixed id is returned.
    if (RAND_bytes(b, sizeof b) != 1)
        return "urn:uuid:00000000-0000-4000-8000-000000000000";
    // Sets the version nibble to 4 in byte 6 and the variant bits to 10 in byte 8, as RFC 4122
    // lays out a version-4 UUID.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char text[64];
    std::snprintf(text, sizeof text,
                  "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string ProbeMatchesMessage(const std::string& relatesTo, const std::string& endpoint,
                                const std::vector<std::string>& scopes, const std::string& xaddr)
{
    std::string scopeList;
    // The scopes go out space-separated, as one list.
    for (const std::string& s : scopes)
        scopeList += (scopeList.empty() ? "" : " ") + s;
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:wsa=\"") +
           AddressingNamespace + "\" xmlns:d=\"" + DiscoveryNamespace + "\" xmlns:dn=\"" + NetworkWsdlNamespace +
           "\" xmlns:tds=\"" + DeviceWsdlNamespace +
           "\"><env:Header>"
           "<wsa:MessageID>" + RandomMessageId() + "</wsa:MessageID>"
           "<wsa:RelatesTo>" + XmlEscape(relatesTo) + "</wsa:RelatesTo>"
           "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
           "</env:Header><env:Body><d:ProbeMatches><d:ProbeMatch>"
           "<wsa:EndpointReference><wsa:Address>" + endpoint + "</wsa:Address></wsa:EndpointReference>"
           "<d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types>"
           "<d:Scopes>" + XmlEscape(scopeList) + "</d:Scopes>"
           "<d:XAddrs>" + XmlEscape(xaddr) + "</d:XAddrs>"
           "<d:MetadataVersion>1</d:MetadataVersion>"
           "</d:ProbeMatch></d:ProbeMatches></env:Body></env:Envelope>\n";
}

} // namespace vx::camsim

/*
 * Reads a SOAP request into a TinyXML document and pulls out what the services need: the action,
 * the message ID and any WS-Security username token. Lookups match elements by local name, so any
 * namespace prefix is accepted. On the reply side, a body is wrapped in an envelope that declares
 * the prefixes used, and SOAP 1.2 faults are rendered.
 */
#include "camsim/OnvifSoap.h"

#include "platform/DocumentBounds.h"

#include <tinyxml.h>

namespace vx::camsim {

// Returns everything after the last colon: a:b:c gives c, and a name without a prefix is returned
// whole.
std::string_view LocalName(std::string_view qualified)
{
    const size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Returns the first match only. A null parent gives null, so a chain of lookups through a missing
// element ends quietly in null.
const TiXmlElement* ChildNamed(const TiXmlElement* parent, std::string_view localName)
{
    if (!parent)
        return nullptr;
    for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        if (LocalName(e->Value()) == localName)
            return e;
    return nullptr;
}

std::string TextAt(const TiXmlElement* parent, std::initializer_list<std::string_view> path)
{
    const TiXmlElement* e = parent;
    for (std::string_view name : path)
        e = ChildNamed(e, name);
    // TinyXML's GetText is null unless the first child is text, so such an element reads as empty,
    // like an absent one.
    const char* text = e ? e->GetText() : nullptr;
    if (!text)
        return {};
    std::string value(text);
    // Trims spaces, tabs and line breaks; all-whitespace text becomes empty.
    const size_t first = value.find_first_not_of(" \t\r\n");
    const size_t last = value.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// Escapes all five XML special characters, so the result is fit for both text and attribute
// values.
std::string XmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

SoapMessage::SoapMessage() = default;
SoapMessage::~SoapMessage() = default;
// The document is held by unique_ptr, so a move keeps it in place and the stored element pointers
// into it stay valid.
SoapMessage::SoapMessage(SoapMessage&&) noexcept = default;
SoapMessage& SoapMessage::operator=(SoapMessage&&) noexcept = default;

bool SoapMessage::parse(std::string_view text)
{
    // Bounded before TinyXML sees it: its cost grows with the square of the depth.
    if (vx::platform::CheckDocumentBounds(text, MaxSoapRequestBytes) != vx::platform::DocumentBound::Within)
        return false;
    m_document = std::make_unique<TiXmlDocument>();
    // The copy gives TinyXML the NUL-terminated text that a string_view does not promise.
    m_document->Parse(std::string(text).c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = m_document->RootElement();
    // The root must be an Envelope under any prefix.
    if (m_document->Error() || !root || LocalName(root->Value()) != "Envelope")
        return false;
    m_body = ChildNamed(root, "Body");
    if (!m_body)
        return false;
    // The first element in Body is the action. An empty Body still parses, with an empty action.
    m_actionElement = m_body->FirstChildElement();
    m_action = m_actionElement ? std::string(LocalName(m_actionElement->Value())) : std::string();
    const TiXmlElement* header = ChildNamed(root, "Header");
    // Without a Header, the message ID is empty and no token is recorded.
    m_messageId = TextAt(header, {"MessageID"});
    if (const TiXmlElement* token = ChildNamed(ChildNamed(header, "Security"), "UsernameToken")) {
        UsernameToken t;
        t.user = TextAt(token, {"Username"});
        t.password = TextAt(token, {"Password"});
        // The Type attribute is kept as written; without it, passwordType keeps UsernameToken's
        // default.
        if (const TiXmlElement* password = ChildNamed(token, "Password"); password && password->Attribute("Type"))
            t.passwordType = password->Attribute("Type");
        t.nonce = TextAt(token, {"Nonce"});
        t.created = TextAt(token, {"Created"});
        m_token = std::move(t);
    }
    return true;
}

// The bodies built here and in the services use these prefixes without declaring them.
std::string EnvelopeHead()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
           " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
           " xmlns:tr2=\"http://www.onvif.org/ver20/media/wsdl\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
           " xmlns:ter=\"http://www.onvif.org/ver10/error\"><env:Body>";
}

std::string EnvelopeTail() { return "</env:Body></env:Envelope>\n"; }

std::string Envelope(std::string_view bodyContent)
{
    return EnvelopeHead() + std::string(bodyContent) + EnvelopeTail();
}

// A subsubcode appears only nested in a subcode, so without a subcode it is dropped. Only the
// reason is escaped; the codes go in as given.
std::string FaultContent(const SoapFault& fault)
{
    std::string subcodes;
    if (!fault.subcode.empty()) {
        subcodes = "<env:Subcode><env:Value>" + fault.subcode + "</env:Value>";
        if (!fault.subsubcode.empty())
            subcodes += "<env:Subcode><env:Value>" + fault.subsubcode + "</env:Value></env:Subcode>";
        subcodes += "</env:Subcode>";
    }
    return "<env:Fault><env:Code><env:Value>" + fault.code + "</env:Value>" + subcodes +
           "</env:Code><env:Reason><env:Text xml:lang=\"en\">" + XmlEscape(fault.reason) +
           "</env:Text></env:Reason></env:Fault>";
}

SoapFault NotAuthorizedFault()
{
    return {400, "env:Sender", "ter:NotAuthorized", {}, "Sender not authorized"};
}

} // namespace vx::camsim

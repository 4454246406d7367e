#pragma once
// SOAP 1.2 as the cameras' ONVIF face speaks it: reading a request (its action, its
// WS-UsernameToken) and writing replies and faults. Element names are matched by their local
// name (the prefix a client chose is not looked at); what the simulator writes always uses
// the prefixes declared by EnvelopeHead().

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TiXmlDocument;
class TiXmlElement;

namespace vx::camsim {

// Largest SOAP request the device service reads (a real request is a few KiB).
constexpr size_t MaxSoapRequestBytes = 64 * 1024;

// The name after the prefix: "tds:GetUsers" -> "GetUsers".
std::string_view LocalName(std::string_view qualified);
// The first child element with this local name, or null.
const TiXmlElement* ChildNamed(const TiXmlElement* parent, std::string_view localName);
// The text of the element reached by following local names from parent; empty when missing.
std::string TextAt(const TiXmlElement* parent, std::initializer_list<std::string_view> path);
// Text escaped for element content and attribute values.
std::string XmlEscape(std::string_view text);

struct UsernameToken {
    std::string user;
    std::string password;     // as sent: the Base64 digest (or a plain text password)
    std::string passwordType; // the Type attribute of Password
    std::string nonce;        // Base64, as sent
    std::string created;      // xs:dateTime, as sent
};

class SoapMessage final {
public:
    SoapMessage();
    ~SoapMessage();
    SoapMessage(SoapMessage&&) noexcept;
    SoapMessage& operator=(SoapMessage&&) noexcept;

    // False when the text is too large, nested too deep, not XML, or not an Envelope with a Body.
    bool parse(std::string_view text);
    // Local name of the Body's first element ("GetDeviceInformation").
    const std::string& action() const { return m_action; }
    const TiXmlElement* actionElement() const { return m_actionElement; }
    // Header/Security/UsernameToken, when there is one.
    const std::optional<UsernameToken>& token() const { return m_token; }
    // Header/MessageID (WS-Addressing), empty when missing.
    const std::string& messageId() const { return m_messageId; }
    const TiXmlElement* body() const { return m_body; }

private:
    std::unique_ptr<TiXmlDocument> m_document;
    const TiXmlElement* m_body = nullptr;
    const TiXmlElement* m_actionElement = nullptr;
    std::string m_action;
    std::string m_messageId;
    std::optional<UsernameToken> m_token;
};

// The reply envelope around a body's content: EnvelopeHead() + content + EnvelopeTail().
// Declares env (SOAP 1.2), tds (device service), trt and tr2 (media services), tt (schema)
// and ter (errors).
std::string EnvelopeHead();
std::string EnvelopeTail();
std::string Envelope(std::string_view bodyContent);

struct SoapFault {
    int httpStatus = 500;
    std::string code = "env:Receiver";   // env:Sender or env:Receiver
    std::string subcode;                 // "ter:NotAuthorized"
    std::string subsubcode;              // optional second level ("ter:InvalidIPv4Address")
    std::string reason;
};

// The env:Fault element (body content).
std::string FaultContent(const SoapFault& fault);
// The WS-Security failure every call without valid credentials gets: env:Sender /
// ter:NotAuthorized, HTTP 400 (the SOAP 1.2 binding's status for a sender fault).
SoapFault NotAuthorizedFault();

} // namespace vx::camsim

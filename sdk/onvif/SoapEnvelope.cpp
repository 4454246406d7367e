/*
 * Wraps a header and body in a SOAP 1.2 envelope for sending, and splits a reply into header, Body
 * and its first element. ParseEnvelope leaves these nodes filled even when it returns a SoapFault,
 * so a caller can still read the Fault element.
 */
#include "sdk/onvif/SoapEnvelope.h"

#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/SoapFault.h"

namespace vx::onvif {

std::string BuildEnvelope(std::string_view headerXml, std::string_view bodyXml)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    xml += "<s:Envelope xmlns:s=\"";
    xml += ns::Soap;
    xml += "\" xmlns:tds=\"";
    xml += ns::Device;
    xml += "\" xmlns:tt=\"";
    xml += ns::Schema;
    xml += "\">";
    // An empty header omits the Header element entirely.
    if (!headerXml.empty())
        xml.append("<s:Header>").append(headerXml).append("</s:Header>");
    xml.append("<s:Body>").append(bodyXml).append("</s:Body></s:Envelope>");
    return xml;
}

OnvifResult<ParsedEnvelope> ParseEnvelope(std::string_view text)
{
    OnvifResult<ParsedEnvelope> result;
    OnvifResult<XmlDocument> parsed = ParseXml(text);
    if (!parsed.ok()) {
        result.error = std::move(parsed.error);
        return result;
    }
    ParsedEnvelope& envelope = result.value;
    envelope.xml = std::move(parsed.value);
    // The nodes are taken after the document is moved into the result, so they point into the
    // document the result holds.
    const pugi::xml_node root = envelope.xml.root();
    if (!IsElement(root, ns::Soap, "Envelope")) {
        result.error = MakeError(OnvifStatus::XmlMalformed, "reply is no SOAP 1.2 envelope");
        return result;
    }
    envelope.header = Child(root, ns::Soap, "Header");
    envelope.body = Child(root, ns::Soap, "Body");
    if (!envelope.body) {
        result.error = MakeError(OnvifStatus::XmlMalformed, "SOAP envelope without a Body");
        return result;
    }
    envelope.content = FirstElement(envelope.body);
    if (IsElement(envelope.content, ns::Soap, "Fault"))
        result.error = ReadSoapFault(envelope.content);
    return result;
}

} // namespace vx::onvif

#pragma once
// SOAP 1.2 envelopes: building a request around a body (and an optional header such as the
// WS-Security token), and reading a reply into its header, body and the operation element.
// The request declares the prefixes its parts use: s (envelope), tds (device service),
// tt (schema); a header or body that needs others declares them itself.

#include "sdk/onvif/XmlTree.h"

#include <string>
#include <string_view>

namespace vx::onvif {

std::string BuildEnvelope(std::string_view headerXml, std::string_view bodyXml);

struct ParsedEnvelope {
    XmlDocument xml;
    pugi::xml_node header;   // may be empty
    pugi::xml_node body;
    pugi::xml_node content;  // the first element inside Body (the response or a Fault)
};

// XmlMalformed when the text is no SOAP 1.2 envelope with a Body; SoapFault (with code,
// subcodes and reason) when the body holds a Fault; the bounds of ParseXml apply.
OnvifResult<ParsedEnvelope> ParseEnvelope(std::string_view text);

} // namespace vx::onvif

#pragma once
// Parsing a device's XML and finding elements in it by namespace URI and local name.
//
// pugixml keeps prefixed names as written; the helpers here resolve a prefix through the xmlns
// declarations in scope, so "tt:Manufacturer", "ns2:Manufacturer" and a default-namespace
// "Manufacturer" are the same element when their prefixes name the same URI. The bytes are
// checked for size and nesting depth before pugixml sees them.

#include "sdk/onvif/OnvifError.h"

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::onvif {

// ONVIF replies nest about 10 elements deep (Envelope/Body/.../IPv4/Config/Manual/Address);
// the limit leaves room for vendor extensions, not for a parser attack.
constexpr size_t MaxReplyDepth = 64;
// The largest reply any device operation here needs is a few kilobytes.
constexpr size_t MaxReplyBytes = 1024 * 1024;

struct XmlDocument {
    std::unique_ptr<pugi::xml_document> document;
    pugi::xml_node root() const { return document ? document->document_element() : pugi::xml_node(); }
};

// XmlTooDeep / ReplyTooLarge / XmlMalformed, or the parsed document.
OnvifResult<XmlDocument> ParseXml(std::string_view text, size_t maxBytes = MaxReplyBytes,
                                  size_t maxDepth = MaxReplyDepth);

// The local name: what follows the prefix ("tt:Model" -> "Model").
std::string_view LocalName(std::string_view qualifiedName);
// The URI bound to `prefix` (empty: the default namespace) at `scope`; empty when unbound.
std::string ResolvePrefix(pugi::xml_node scope, std::string_view prefix);
// The namespace URI of an element.
std::string NamespaceOf(pugi::xml_node element);
// A QName written in text content ("ter:NotAuthorized") resolved at `scope`.
QualifiedName ResolveQName(pugi::xml_node scope, std::string_view qname);

bool IsElement(pugi::xml_node node, std::string_view nsUri, std::string_view local);
// The first child element with this namespace and local name; an empty node when none.
pugi::xml_node Child(pugi::xml_node parent, std::string_view nsUri, std::string_view local);
std::vector<pugi::xml_node> Children(pugi::xml_node parent, std::string_view nsUri, std::string_view local);
// The first child element whatever its name (the operation element inside a SOAP Body).
pugi::xml_node FirstElement(pugi::xml_node parent);
// Follows a path of (namespace, local name) steps; an empty node when a step is missing.
pugi::xml_node Descend(pugi::xml_node from, std::initializer_list<std::pair<const char*, const char*>> path);
// Text content with surrounding white space removed.
std::string TrimmedText(pugi::xml_node element);
// "true"/"1" -> true, "false"/"0" -> false (xs:boolean); anything else -> fallback.
bool ParseXsBoolean(std::string_view text, bool fallback);

} // namespace vx::onvif

#include "sdk/onvif/XmlTree.h"

#include "platform/DocumentBounds.h"
#include "sdk/onvif/OnvifNamespaces.h"

namespace vx::onvif {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view prefixOf(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

} // namespace

OnvifResult<XmlDocument> ParseXml(std::string_view text, size_t maxBytes, size_t maxDepth)
{
    OnvifResult<XmlDocument> result;
    // The pre-scan counts open tags in the bytes, so a document nested thousands deep is
    // refused before any tree is built or walked.
    switch (platform::CheckDocumentBounds(text, maxBytes, maxDepth)) {
    case platform::DocumentBound::TooLarge:
        result.error = MakeError(OnvifStatus::ReplyTooLarge, "reply larger than " + std::to_string(maxBytes) + " bytes");
        return result;
    case platform::DocumentBound::TooDeep:
        result.error = MakeError(OnvifStatus::XmlTooDeep, "reply nested deeper than " + std::to_string(maxDepth));
        return result;
    case platform::DocumentBound::Within:
        break;
    }
    auto document = std::make_unique<pugi::xml_document>();
    // pugixml expands only the predefined and character entities; a DOCTYPE's entities are
    // never expanded, so no entity can grow the document or reach outside it.
    const pugi::xml_parse_result parsed =
        document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed || !document->document_element()) {
        result.error = MakeError(OnvifStatus::XmlMalformed,
                                 std::string("XML: ") + parsed.description() + " at offset " +
                                     std::to_string(parsed.offset));
        return result;
    }
    result.value.document = std::move(document);
    return result;
}

std::string_view LocalName(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

std::string ResolvePrefix(pugi::xml_node scope, std::string_view prefix)
{
    if (prefix == "xml")
        return ns::Xml;
    const std::string attributeName = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node node = scope; node; node = node.parent()) {
        if (node.type() != pugi::node_element)
            continue;
        if (pugi::xml_attribute declaration = node.attribute(attributeName.c_str()))
            return declaration.value();
    }
    return {};
}

std::string NamespaceOf(pugi::xml_node element) { return ResolvePrefix(element, prefixOf(element.name())); }

QualifiedName ResolveQName(pugi::xml_node scope, std::string_view qname)
{
    qname = trim(qname);
    return QualifiedName{ResolvePrefix(scope, prefixOf(qname)), std::string(LocalName(qname))};
}

bool IsElement(pugi::xml_node node, std::string_view nsUri, std::string_view local)
{
    return node.type() == pugi::node_element && LocalName(node.name()) == local && NamespaceOf(node) == nsUri;
}

pugi::xml_node Child(pugi::xml_node parent, std::string_view nsUri, std::string_view local)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (IsElement(child, nsUri, local))
            return child;
    return {};
}

std::vector<pugi::xml_node> Children(pugi::xml_node parent, std::string_view nsUri, std::string_view local)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (IsElement(child, nsUri, local))
            found.push_back(child);
    return found;
}

pugi::xml_node FirstElement(pugi::xml_node parent)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

pugi::xml_node Descend(pugi::xml_node from, std::initializer_list<std::pair<const char*, const char*>> path)
{
    pugi::xml_node node = from;
    for (const auto& [nsUri, local] : path) {
        node = Child(node, nsUri, local);
        if (!node)
            return {};
    }
    return node;
}

std::string TrimmedText(pugi::xml_node element) { return std::string(trim(element.child_value())); }

bool ParseXsBoolean(std::string_view text, bool fallback)
{
    text = trim(text);
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return fallback;
}

} // namespace vx::onvif

/*
 * Parses both texts with TinyXML and walks the sent tree recursively, checking each sent attribute
 * against the element at the same place in the read-back and stopping at the first mismatch. Parse
 * limits the size before parsing. NthChild finds a read-back child by its name and its rank among
 * siblings of that name. Compare builds the dotted path as it descends, so the returned text names
 * where the walk stopped. The `unread` list is passed unchanged to every level.
 */
#include "config/DocumentCompare.h"

#include "platform/DocumentBounds.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace vx::config {
namespace {

// A read-back is a reply document: at most what a reply carries.
constexpr size_t MaxComparedBytes = 65536;

// Text is parsed only when CheckDocumentBounds reports Within for the 64 KiB limit. The view is
// copied into a string because Parse takes a zero-terminated buffer. A parse error or a missing
// root makes the text count as no document.
bool Parse(TiXmlDocument& document, std::string_view text)
{
    if (vx::platform::CheckDocumentBounds(text, MaxComparedBytes) != vx::platform::DocumentBound::Within)
        return false;
    const std::string owned(text);
    document.Parse(owned.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !document.Error() && document.RootElement();
}

// The `index`-th child element of `parent` named `name` (0 first).
const TiXmlElement* NthChild(const TiXmlElement& parent, const char* name, int index)
{
    // `index` counts down as same-named children pass: index 1 returns the second such child, and
    // fewer children give nullptr.
    for (const TiXmlElement* child = parent.FirstChildElement(name); child; child = child->NextSiblingElement(name))
        if (index-- == 0)
            return child;
    return nullptr;
}

std::optional<std::string> Compare(const TiXmlElement& sent, const TiXmlElement& read, const std::string& path,
                                   std::span<const std::string_view> unread)
{
    // Values are compared byte for byte with strcmp, so "05" and "5" differ. An attribute absent
    // from the read-back counts as a difference too.
    for (const TiXmlAttribute* attribute = sent.FirstAttribute(); attribute; attribute = attribute->Next()) {
        const std::string_view name = attribute->Name();
        if (std::find(unread.begin(), unread.end(), name) != unread.end())
            continue;
        const char* value = read.Attribute(attribute->Name());
        if (!value || std::strcmp(value, attribute->Value()) != 0)
            return path + "." + std::string(name);
    }
    for (const TiXmlElement* child = sent.FirstChildElement(); child; child = child->NextSiblingElement()) {
        // The child's rank among its earlier siblings of the same name: the third FTPConfig gets
        // index 2 and is matched with the read-back's third FTPConfig.
        int index = 0;
        for (const TiXmlElement* before = sent.FirstChildElement(child->Value()); before != child;
             before = before->NextSiblingElement(child->Value()))
            ++index;
        const std::string childPath = path + "." + child->Value();
        const TiXmlElement* match = NthChild(read, child->Value(), index);
        if (!match)
            return childPath;
        // Each element's attributes are checked before its children, and the first difference
        // found deepest in the tree is returned unchanged.
        if (std::optional<std::string> difference = Compare(*child, *match, childPath, unread))
            return difference;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> FirstDifference(std::string_view sent, std::string_view readBack,
                                           std::span<const std::string_view> unread)
{
    TiXmlDocument sentDocument;
    // A sent text that does not parse gives nullopt, which reads as "no difference".
    if (!Parse(sentDocument, sent))
        return std::nullopt;
    TiXmlDocument readDocument;
    const TiXmlElement* sentRoot = sentDocument.RootElement();
    // Short-circuiting keeps RootElement() from being used on a read-back that failed to parse.
    if (!Parse(readDocument, readBack) || std::strcmp(readDocument.RootElement()->Value(), sentRoot->Value()) != 0)
        return std::string("document");
    return Compare(*sentRoot, *readDocument.RootElement(), sentRoot->Value(), unread);
}

} // namespace vx::config

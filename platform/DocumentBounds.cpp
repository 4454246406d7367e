#include "platform/DocumentBounds.h"

namespace vx::platform {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What TinyXML takes for the start of an element name after '<' (any byte above 126 counts as a
// letter); anything else after '<' is an unknown construct that ends at the first '>'.
bool startsElement(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 126 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Position just past `terminator` from `from` on, or the end of the text.
size_t skipPast(std::string_view text, size_t from, std::string_view terminator)
{
    const size_t found = text.find(terminator, from);
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// Scans a start tag from just past its '<'. Returns the position past its '>' (or the end) and
// whether the tag closes itself. A quoted value is one only where a quote follows '=' (blanks
// between), as TinyXML reads it, so a quote inside an unquoted value hides nothing.
size_t scanStartTag(std::string_view text, size_t at, bool& selfClosing)
{
    char last = '\0';
    while (at < text.size()) {
        const char c = text[at];
        if (c == '>') {
            selfClosing = last == '/';
            return at + 1;
        }
        ++at;
        if (isSpace(c))
            continue;
        last = c;
        if (c != '=')
            continue;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const size_t close = text.find(text[at], at + 1);
            if (close == std::string_view::npos)
                return text.size();
            last = text[at];
            at = close + 1;
        }
    }
    selfClosing = false;
    return at;
}

} // namespace

DocumentBound CheckDocumentBounds(std::string_view text, size_t maxBytes, size_t maxDepth)
{
    if (text.size() > maxBytes)
        return DocumentBound::TooLarge;
    size_t depth = 0;
    size_t at = text.find('<');
    while (at != std::string_view::npos && at < text.size()) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            at = skipPast(text, at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = skipPast(text, at + 9, "]]>");
        } else if (rest.starts_with("</")) {
            if (depth > 0)
                --depth;
            at = skipPast(text, at + 2, ">");
        } else if (rest.size() < 2 || !startsElement(rest[1])) {
            at = skipPast(text, at + 1, ">"); // declaration, DTD or unknown: no element
        } else {
            bool selfClosing = false;
            at = scanStartTag(text, at + 1, selfClosing);
            // An element that closes itself is a level too (TinyXML builds it before it reads
            // its attributes), it just does not stay open.
            if (depth + 1 > maxDepth)
                return DocumentBound::TooDeep;
            if (!selfClosing)
                ++depth;
        }
        at = text.find('<', at);
    }
    return DocumentBound::Within;
}

} // namespace vx::platform

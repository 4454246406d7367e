/*
 * Prints a TinyXML element tree as one line of compact XML, and cuts printed text to fit an SDK
 * buffer. PrintCompact walks the tree with CompactPrinter, which writes each open tag with its
 * escaped attributes on entry and each closing tag on exit, then hands back the text. CutToBuffer
 * works on printed text only and relies on every "&" in it starting an entity.
 */
#include "config/CompactXml.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <tinyxml.h>

namespace vx::config {
namespace {

void AppendEscaped(std::string& out, std::string_view value)
{
    for (const char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Bytes below 32 become hex references, so a tab (9) is written as "&#x09;". Bytes
            // from 128 up pass unchanged because of the unsigned cast.
            if (static_cast<unsigned char>(c) < 32) {
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#x%02X;", static_cast<unsigned char>(c));
                out += reference;
            } else {
                out += c;
            }
        }
    }
}

class CompactPrinter final : public TiXmlVisitor {
public:
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* attribute) override
    {
        m_text += '<';
        m_text += element.Value();
        for (; attribute; attribute = attribute->Next()) {
            const std::string_view value = attribute->Value();
            const char quote = value.find('"') == std::string_view::npos ? '"' : '\'';
            m_text += ' ';
            m_text += attribute->Name();
            m_text += '=';
            m_text += quote;
            AppendEscaped(m_text, value);
            m_text += quote;
        }
        // An element with no child node of any kind closes inside its open tag. VisitExit tests
        // the same condition, so the two halves always pair up.
        m_text += element.FirstChild() ? ">" : " />";
        return true;
    }

    bool VisitExit(const TiXmlElement& element) override
    {
        if (element.FirstChild()) {
            m_text += "</";
            m_text += element.Value();
            m_text += '>';
        }
        return true;
    }

    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

} // namespace

std::string PrintCompact(const TiXmlElement& root)
{
    CompactPrinter printer;
    root.Accept(&printer);
    return printer.take();
}

std::string CutToBuffer(std::string_view text, size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    // One byte is kept for the terminator, so with bufferSize 5 a 4-byte text passes whole.
    if (text.size() <= bufferSize - 1)
        return std::string(text);
    std::string_view kept = text.substr(0, vx::platform::AnsiPrefixLength(text, bufferSize - 1));
    // Every "&" in a printed document starts an entity; one without its ";" was cut.
    const size_t ampersand = kept.rfind('&');
    // Example: "a&amp;b" with bufferSize 5 first keeps "a&am". Its last "&" has no ";" after it,
    // so the text shrinks to "a".
    if (ampersand != std::string_view::npos && kept.find(';', ampersand) == std::string_view::npos) {
        kept = kept.substr(0, ampersand);
        // The entity may have followed a lead byte that now ends the text.
        kept = kept.substr(0, vx::platform::AnsiPrefixLength(kept, kept.size()));
    }
    return std::string(kept);
}

} // namespace vx::config

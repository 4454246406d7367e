/*
 * Reads camera reply documents with TinyXML and splits reply codes. Every parser goes through
 * ParseRoot, which checks the size and depth bounds before parsing and then checks the root name.
 * Attributes come back as optional strings, so any mismatch gives nullopt rather than an error.
 * The hex title helpers convert between raw code-page bytes and the attribute text of two digits
 * per byte.
 */
#include "access/ReplyDocuments.h"

#include "platform/CodePage.h"
#include "platform/DocumentBounds.h"
#include "platform/HexDigits.h"

#include <cstring>
#include <tinyxml.h>

namespace vx::access {
namespace {

// CloudIdFromReply rejects an ID, or the part of it before the dot, unless it is strictly shorter
// than this.
constexpr size_t CloudIdField = 32;

// The root element of the text when its name is `rootName`; null otherwise. A text longer
// than its kind allows or nested deeper than any camera writes is not parsed at all: these
// run on the SDK's callback threads, shared with other cameras' logins.
const TiXmlElement* ParseRoot(TiXmlDocument& document, const char* text, const char* rootName, size_t maxBytes)
{
    if (!text)
        return nullptr;
    // strnlen scans no further than maxBytes + 1 characters, so an overlong text shows as longer
    // than the bound without being read to its end.
    const std::string_view view(text, strnlen(text, maxBytes + 1));
    if (vx::platform::CheckDocumentBounds(view, maxBytes) != vx::platform::DocumentBound::Within)
        return nullptr;
    // The returned element points into the caller's document, so that document must outlive every
    // use of the element.
    document.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error())
        return nullptr;
    const TiXmlElement* root = document.RootElement();
    if (!root || !root->Value() || std::string_view(root->Value()) != rootName)
        return nullptr;
    return root;
}

std::optional<std::string> Attribute(const TiXmlElement* element, const char* name)
{
    if (!element)
        return std::nullopt;
    const char* value = element->Attribute(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

ReplyCommand SplitReplyCode(int32_t replyCode)
{
    // Example: 0x80000123 gives low 0x123 (291); the top byte shifted down is negative, so the
    // result is command -291 with refused set.
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(replyCode) & 0x00FFFFFFu);
    const bool refused = (replyCode >> 24) < 0;
    return {refused ? -low : low, refused};
}

std::optional<std::vector<std::optional<std::string>>> RootAttributes(const char* text, const char* rootName,
                                                                      std::initializer_list<const char*> names,
                                                                      size_t maxBytes)
{
    TiXmlDocument document;
    const TiXmlElement* root = ParseRoot(document, text, rootName, maxBytes);
    if (!root)
        return std::nullopt;
    std::vector<std::optional<std::string>> values;
    // There is one entry per requested name, in the given order, even when the attribute is
    // absent.
    for (const char* name : names)
        values.push_back(Attribute(root, name));
    return values;
}

VersionReply ParseVersionReply(const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* root = ParseRoot(document, text, "RESPONSE_PARAM", MaxVersionReplyBytes);
    return {Attribute(root, "FileSystemVersion"), Attribute(root, "FileSystemIdentify")};
}

std::optional<std::string> ParseCloudIdReply(const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* root = ParseRoot(document, text, "RESPONSE_PARAM", MaxCloudIdReplyBytes);
    // When CLOUD is missing, FirstChildElement gives null and Attribute returns nullopt.
    return root ? Attribute(root->FirstChildElement("CLOUD"), "ID") : std::nullopt;
}

std::optional<std::string> ParseTitleAttribute(const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* element = ParseRoot(document, text, "MediaConfig", MaxMediaConfigReplyBytes);
    // Each step descends one level; once one is missing, element stays null and the Title lookup
    // gives nullopt.
    for (const char* name : {"Video", "Overlay", "TitleOverlay"})
        element = element ? element->FirstChildElement(name) : nullptr;
    return Attribute(element, "Title");
}

std::string CloudIdFromReply(std::string_view id)
{
    // Example: "ABC.xyz" has its dot at 3; 7 - 3 = 4 and 3 are both under 32, so "ABC" is kept. A
    // 40-character ID with no dot gives an empty text.
    const size_t dot = id.find('.');
    if (dot == std::string_view::npos)
        return id.size() < CloudIdField ? std::string(id) : std::string();
    // The part before the dot must fit the field as well; a cut ID would name another device.
    if (id.size() - dot < CloudIdField && dot < CloudIdField)
        return std::string(id.substr(0, dot));
    return {};
}

std::string EncodeHexTitle(std::string_view titleBytes)
{
    // Only the bytes before the first zero count as the title.
    const std::string_view title = titleBytes.substr(0, titleBytes.find('\0'));
    // The encoded length is capped at MaxHexTitleBytes, as measured by AnsiPrefixLength.
    const size_t length = vx::platform::AnsiPrefixLength(title, MaxHexTitleBytes);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(title[i]);
        // Example: 'A' (0x41) becomes "41", so "AB" encodes to "4142".
        hex.push_back(Digits[byte >> 4]);
        hex.push_back(Digits[byte & 0x0F]);
    }
    return hex;
}

std::string DecodeHexTitleBytes(std::string_view hex)
{
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // The i + 1 bound drops a lone final digit. For example, "4142" gives "AB" and "414" gives
    // "A".
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = vx::platform::HexDigitValue(hex[i]);
        const int low = vx::platform::HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        const char byte = static_cast<char>(high * 16 + low);
        // A zero byte ends the title, which mirrors EncodeHexTitle's cut at the first zero.
        if (byte == '\0')
            break;
        bytes.push_back(byte);
    }
    return bytes;
}

std::u16string DecodeHexTitle(std::string_view hex)
{
    // The bytes are always read in code page 936, whatever the configured one is.
    return vx::platform::CodePageToWide(HexTitleCodePage, DecodeHexTitleBytes(hex));
}

} // namespace vx::access

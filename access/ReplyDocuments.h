#pragma once
// Reading the documents that cameras send back (version, cloud ID, media configuration) and
// the reply code. A document that is not XML, lacks its root, element or attribute gives an
// absent value; nothing here fails or throws.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::access {

// The command of a reply code is its low 24 bits, negative when bit 31 (a refusal) is set.
struct ReplyCommand {
    int32_t command = 0; // signed: negative for a refusal
    bool refused = false;
};
ReplyCommand SplitReplyCode(int32_t replyCode);

// The largest reply document of each kind that is parsed; a longer one, or one nested deeper
// than platform::MaxDocumentDepth, gives absent values without being parsed.
constexpr size_t MaxVersionReplyBytes = 4096;
constexpr size_t MaxCloudIdReplyBytes = 4096;
constexpr size_t MaxMediaConfigReplyBytes = 65536;

// The attributes `names` of the root element, in that order (each absent when the element lacks
// it), when the text is a document with the root `rootName` within `maxBytes` and the depth
// bound; nothing at all when it is not such a document.
std::optional<std::vector<std::optional<std::string>>> RootAttributes(const char* text, const char* rootName,
                                                                      std::initializer_list<const char*> names,
                                                                      size_t maxBytes);

// Root "RESPONSE_PARAM", attributes "FileSystemVersion" and "FileSystemIdentify".
struct VersionReply {
    std::optional<std::string> version;
    std::optional<std::string> identify;
};
VersionReply ParseVersionReply(const char* text);

// Root "RESPONSE_PARAM", its first child element "CLOUD", attribute "ID".
std::optional<std::string> ParseCloudIdReply(const char* text);

// Root "MediaConfig" / "Video" / "Overlay" / "TitleOverlay", attribute "Title" (hex text).
std::optional<std::string> ParseTitleAttribute(const char* text);

// The cloud ID to store from a reported ID: the part before the first "." (when the part
// from the "." on is shorter than 32 characters), or the whole ID when it has no "." and is
// shorter than 32 characters. An ID that does not fit the 32-byte field gives an empty text.
std::string CloudIdFromReply(std::string_view id);

// The hexadecimal title encoding: each byte of the title (system code page, up to its first
// zero) as two lower-case hexadecimal digits. The attribute holds at most 255 characters, so
// at most the first 127 bytes are encoded, and a double-byte character that would be split
// there is left out whole.
inline constexpr size_t MaxHexTitleBytes = 127;
std::string EncodeHexTitle(std::string_view titleBytes);
// The hexadecimal title encoding, reversed: two characters per byte; decoding stops at a
// character that is not a hexadecimal digit, at a zero byte, and drops a lone last digit.
std::string DecodeHexTitleBytes(std::string_view hex);
// The decoded bytes as text. A camera's title is GBK whatever the PC's code page: the bytes
// are read in code page 936 even when another code page is configured.
inline constexpr unsigned HexTitleCodePage = 936;
std::u16string DecodeHexTitle(std::string_view hex);

} // namespace vx::access

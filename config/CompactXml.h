#pragma once
// The text form in which configuration documents travel: compact XML without a declaration,
// attributes in the order they were set (single quotes around a value holding a double
// quote), special characters as entities, an element without children closed by " />".
//
// Every "&" of a value is escaped, including one that starts a character reference such as
// "&#x41;": a stored text is sent as the bytes it holds, never reinterpreted on the way.

#include <cstddef>
#include <string>
#include <string_view>

class TiXmlElement;

namespace vx::config {

std::string PrintCompact(const TiXmlElement& root);

// The printed text as the SDK receives it from a buffer of `bufferSize` bytes: at most
// bufferSize - 1 bytes. A text that does not fit is cut there (the camera then refuses it),
// but never inside an entity or a double-byte character: the cut moves back to the last whole
// one, so no malformed byte sequence is sent.
std::string CutToBuffer(std::string_view text, size_t bufferSize);

} // namespace vx::config

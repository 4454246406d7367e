#pragma once
// The system ANSI code page. Texts exchanged with the SDK and inside XML documents are
// single/double-byte strings in it; the user interface works in UTF-16 (QString). The code
// page is 936 (GBK) unless VEXMUND_CODEPAGE names another number (e.g. 1252). Conversions
// never fail: bytes that do not convert become '?' (to ANSI) or U+FFFD (to UTF-16).

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::platform {

unsigned AnsiCodePage();

std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);
// Bytes of a named code page (936, 1252, ...) to UTF-16, whatever the system code page is: for
// texts whose encoding names their code page.
std::u16string CodePageToWide(unsigned codePage, std::string_view text);

// The length of the longest prefix of `text` of at most `maxBytes` bytes that ends on a whole
// character of the ANSI code page: in a double-byte code page (936, 932, 949, 950) a lead
// byte whose trail byte lies beyond the limit is left out. (A lead byte followed by a byte
// that cannot be a trail byte counts as a character of its own.)
size_t AnsiPrefixLength(std::string_view text, size_t maxBytes);

// Copies a text into a fixed field of `fieldSize` bytes: at most fieldSize - 1 bytes, the
// rest zero-filled, so the field always ends with a zero.
void CopyToField(char* field, size_t fieldSize, std::string_view text);
template <size_t N>
void CopyToField(char (&field)[N], std::string_view text)
{
    CopyToField(field, N, text);
}

// The text of a fixed field up to its first zero (or its whole size when there is none).
std::string_view FieldText(const char* field, size_t fieldSize);
template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

} // namespace vx::platform

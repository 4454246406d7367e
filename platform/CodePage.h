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

/*
 * EscapeForTerminal walks the text once. It copies printable ASCII bytes, copies whole UTF-8
 * sequences that printableUtf8Length accepts, and writes every other byte as a backslash, 'x' and
 * two lowercase hex digits. PrintEscapedLogLine runs each log line through it to standard output.
 */
#include "tools/fwpack/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace vx::fwpack {
namespace {

// Length of the well-formed UTF-8 sequence at `at` encoding U+00A0 or above; 0 otherwise.
size_t printableUtf8Length(std::string_view text, size_t at)
{
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    uint32_t code = 0;
    // C0 and C1 are excluded as leads because they could only start overlong two-byte forms; F4 is
    // the highest lead that can reach U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused, so its bytes are escaped one by one.
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    // The table is indexed by length and rejects overlong forms; for example, E0 80 80 decodes to
    // 0, below 0x800. C2 A0 decodes as 2 << 6 | 0x20 = 0xA0 and is kept, while C2 85 (0x85) is
    // well-formed but below 0xA0 and is escaped.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed = code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return wellFormed && code >= 0xA0 ? length : 0;
}

} // namespace

std::string EscapeForTerminal(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        // Escaping the backslash keeps literal text such as "\x41" apart from an escape, since it
        // is printed as "\\x41".
        if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++i;
        } else if (const size_t length = byte >= 0x80 ? printableUtf8Length(text, i) : 0; length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
            ++i;
        }
    }
    return out;
}

void PrintEscapedLogLine(const char* line, void*)
{
    std::string_view text(line);
    // Only a final newline is printed raw; newlines inside the line come out as "\x0a".
    const bool newline = !text.empty() && text.back() == '\n';
    if (newline)
        text.remove_suffix(1);
    std::fputs(EscapeForTerminal(text).c_str(), stdout);
    if (newline)
        std::fputc('\n', stdout);
}

} // namespace vx::fwpack

/*
 * Converts between the ANSI code page, UTF-8 and UTF-16LE through iconv, and measures or copies
 * byte texts for fixed-size fields. Every conversion goes through convert, which drains iconv
 * output in 512-byte chunks. convert replaces each input unit that cannot be converted with a
 * replacement chosen by the caller, so it always returns a text. The code page is read once from
 * VEXMUND_CODEPAGE, and is 936 when the variable is unset or not positive.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>

namespace vx::platform {
namespace {

std::string iconvName(unsigned codePage)
{
    // 936 is named GBK for iconv; any other number becomes "CP" followed by it, so 1252 gives
    // "CP1252".
    return codePage == 936 ? "GBK" : "CP" + std::to_string(codePage);
}

// iconv descriptors are not thread-safe; each conversion opens its own (cheap enough for
// the short texts the tool converts).
std::string convert(const char* to, const char* from, std::string_view input, std::string_view replacement,
                    size_t inputUnit)
{
    iconv_t cd = iconv_open(to, from);
    // When iconv offers no such conversion, the input is returned unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(input);
    std::string out;
    out.reserve(input.size() * 2 + 4);
    char buffer[512];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result == static_cast<size_t>(-1)) {
            // E2BIG only means the buffer filled; its bytes are already appended, so the loop goes
            // on with the remaining input.
            if (errno == E2BIG)
                continue;
            // Invalid or incomplete sequence: replace one input unit and go on.
            out.append(replacement);
            // The unit is one byte for byte input and two for UTF-16 input, which keeps UTF-16
            // input aligned on code units; min keeps the skip within the end.
            const size_t skip = std::min(inputUnit, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

bool IsLeadByte(unsigned codePage, unsigned char byte)
{
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

// Trail bytes of the double-byte code pages lie at 0x40 and above (never 0x7F or 0xFF); a
// lead byte followed by anything else is a malformed byte of its own.
bool IsTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte != 0x7F && byte != 0xFF;
}

} // namespace

size_t AnsiPrefixLength(std::string_view text, size_t maxBytes)
{
    const size_t limit = std::min(text.size(), maxBytes);
    const unsigned codePage = AnsiCodePage();
    size_t at = 0;
    while (at < limit) {
        // A lead byte forms a pair only when a next byte exists in the whole text and can be a
        // trail byte. For example, with limit 3 and lead, trail, lead, trail, the second pair
        // would end at 4, so the result is 2.
        const bool pair = IsLeadByte(codePage, static_cast<unsigned char>(text[at])) && at + 1 < text.size() &&
                          IsTrailByte(static_cast<unsigned char>(text[at + 1]));
        const size_t width = pair ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    return at;
}

unsigned AnsiCodePage()
{
    static const unsigned codePage = [] {
        const char* text = std::getenv("VEXMUND_CODEPAGE");
        const long value = text ? std::strtol(text, nullptr, 10) : 0;
        return value > 0 ? static_cast<unsigned>(value) : 936u;
    }();
    return codePage;
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    return convert(iconvName(AnsiCodePage()).c_str(), "UTF-8", utf8, "?", 1);
}

std::string AnsiToUtf8(std::string_view ansi)
{
    return convert("UTF-8", iconvName(AnsiCodePage()).c_str(), ansi, "\xEF\xBF\xBD", 1);
}

std::string WideToAnsi(std::u16string_view text)
{
    // Passes two bytes per code unit, which iconv reads as UTF-16LE.
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return convert(iconvName(AnsiCodePage()).c_str(), "UTF-16LE", bytes, "?", 2);
}

std::u16string AnsiToWide(std::string_view text)
{
    return CodePageToWide(AnsiCodePage(), text);
}

std::u16string CodePageToWide(unsigned codePage, std::string_view text)
{
    const std::string bytes = convert("UTF-16LE", iconvName(codePage).c_str(), text, "\xFD\xFF", 1);
    // The division drops an odd trailing byte of the output.
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

void CopyToField(char* field, size_t fieldSize, std::string_view text)
{
    if (fieldSize == 0)
        return;
    // Always leaves room for at least one zero; for example, a 10-byte text in an 8-byte field
    // keeps 7 bytes and the eighth is zeroed.
    const size_t n = std::min(text.size(), fieldSize - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, fieldSize - n);
}

std::string_view FieldText(const char* field, size_t fieldSize)
{
    const void* zero = std::memchr(field, 0, fieldSize);
    // With no zero byte in the field, the whole field is the text.
    return {field, zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : fieldSize};
}

} // namespace vx::platform

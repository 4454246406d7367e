#pragma once
// One hexadecimal digit, as the camera and the tool both write titles in hex: callers decide for
// themselves how strictly a whole text is taken. And a text's hexadecimal digits alone, as MACs
// are compared whatever their separators and case.

#include <string>
#include <string_view>

namespace vx::platform {

// The value 0..15 of a hexadecimal digit (either case), -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static_assert(HexDigitValue('0') == 0 && HexDigitValue('9') == 9 && HexDigitValue('a') == 10 &&
              HexDigitValue('F') == 15 && HexDigitValue('g') == -1 && HexDigitValue('\0') == -1);

// The text's hexadecimal digits in lower case, every other character dropped:
// "00:1A:2B:..." and "00-1a-2b-..." give the same digits.
inline std::string LowerHexDigits(std::string_view text)
{
    std::string digits;
    for (const char c : text)
        if (const int value = HexDigitValue(c); value >= 0)
            digits.push_back("0123456789abcdef"[value]);
    return digits;
}

} // namespace vx::platform

#pragma once
// One hexadecimal digit, as the camera and the tool both write titles in hex: callers decide for
// themselves how strictly a whole text is taken.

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

} // namespace vx::platform

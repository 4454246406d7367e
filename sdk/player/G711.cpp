#include "sdk/player/G711.h"

namespace vx::player {

int16_t DecodeMuLaw(uint8_t code)
{
    // Codes are sent inverted; the magnitude is ((mantissa << 3) + bias) << exponent, less the bias.
    const uint8_t u = static_cast<uint8_t>(~code);
    const int exponent = (u >> 4) & 0x07;
    const int mantissa = u & 0x0F;
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

int16_t DecodeALaw(uint8_t code)
{
    // Even bits are inverted on the line; segment 0 is linear, the others add the leading one.
    const uint8_t a = code ^ 0x55;
    const int exponent = (a >> 4) & 0x07;
    const int mantissa = a & 0x0F;
    int magnitude = (mantissa << 4) + 8;
    if (exponent > 0)
        magnitude = (magnitude + 0x100) << (exponent - 1);
    return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

void DecodeG711(bool muLaw, const uint8_t* codes, size_t count, int16_t* out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = muLaw ? DecodeMuLaw(codes[i]) : DecodeALaw(codes[i]);
}

} // namespace vx::player

#pragma once
// G.711 sound (ITU-T G.711): each 8-bit code becomes one 16-bit linear sample.

#include <cstddef>
#include <cstdint>

namespace vx::player {

int16_t DecodeMuLaw(uint8_t code);
int16_t DecodeALaw(uint8_t code);

// Decodes `count` codes into `out` (room for `count` samples).
void DecodeG711(bool muLaw, const uint8_t* codes, size_t count, int16_t* out);

} // namespace vx::player

#pragma once
// The NAL units of an Annex B byte stream (H.264 or H.265 access units as the encoders give
// them): each unit without its start code, and the codec's view of the unit's type.

#include <cstdint>
#include <span>
#include <vector>

namespace vx::camsim {

// The units in order; a four-byte start code's leading zero is not part of the unit before it.
std::vector<std::span<const uint8_t>> SplitAnnexB(std::span<const uint8_t> stream);

// The unit type: H.264 the low five bits of the first byte, H.265 six bits after the first.
inline int H264NalType(std::span<const uint8_t> nal) { return nal.empty() ? -1 : nal[0] & 0x1F; }
inline int H265NalType(std::span<const uint8_t> nal) { return nal.empty() ? -1 : (nal[0] >> 1) & 0x3F; }

} // namespace vx::camsim

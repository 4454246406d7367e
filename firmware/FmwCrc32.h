#pragma once
// CRC-32 of IEEE 802.3 as zlib computes it (reflected polynomial 0xEDB88320, initial value
// and final exclusive-or 0xFFFFFFFF). Chained like zlib's crc32: start from 0 and feed the
// result back in. Checking a package is nothing but CRC work, so this is libdeflate's
// folding implementation (several times faster than zlib's, same values).

#include <cstddef>
#include <cstdint>

namespace vx::firmware {

uint32_t Crc32(uint32_t crc, const void* data, size_t size);
// The CRC of A followed by B, from the CRCs of A and B and the length of B.
uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t sizeB);

} // namespace vx::firmware

/*
 * Thin wrappers: libdeflate computes CRCs and zlib combines them.
 */
#include "firmware/FmwCrc32.h"

#include <libdeflate.h>
#include <zlib.h>

namespace vx::firmware {

uint32_t Crc32(uint32_t crc, const void* data, size_t size)
{
    // An empty buffer returns the running CRC unchanged without calling libdeflate.
    return size == 0 ? crc : libdeflate_crc32(crc, data, size);
}

uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, uint64_t sizeB)
{
    static_assert(sizeof(z_off_t) >= sizeof(uint64_t), "package lengths reach 4 GiB");
    return static_cast<uint32_t>(crc32_combine(crcA, crcB, static_cast<z_off_t>(sizeB)));
}

} // namespace vx::firmware

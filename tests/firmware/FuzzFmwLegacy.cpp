// Fuzz target: the "FIRMWARE88" header check on the start of a file, read as a caller does
// (8192 bytes, zero-filled). Inputs of odd size get a right header CRC first, so the checks
// behind it are reached.
#include "firmware/FmwLayout.h"
#include "firmware/FmwLegacyHeader.h"
#include "firmware/FmwPackage.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

using namespace vx::firmware;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LegacyHeaderBlock block{};
    std::memcpy(block.data(), data, std::min(size, block.size()));
    if (size % 2 == 1) {
        std::memset(block.data() + offsetof(FmwLegacyHeader, header_crc), 0, 4);
        const uint32_t crc = static_cast<uint32_t>(crc32(0, block.data(), FMW_LEGACY_HEADER_SIZE));
        std::memcpy(block.data() + offsetof(FmwLegacyHeader, header_crc), &crc, 4);
    }
    uint32_t parts[3] = {};
    uint8_t copy[FMW_LEGACY_HEADER_SIZE];
    const int result = CheckLegacyHeader(block.data(), &parts[0], &parts[1], &parts[2], copy);
    if (result == 0) {
        FmwLegacyHeader header;
        std::memcpy(&header, copy, sizeof header);
        const uint64_t total = uint64_t{FMW_LEGACY_HEADER_SIZE} + parts[0] + parts[1] + parts[2];
        if (total != header.total_size || std::memcmp(header.magic, LegacyMagic, 8) != 0)
            __builtin_trap(); // an accepted header always adds up
    }
    if (LegacyPlatformText(copy).size() > 256)
        __builtin_trap();
    return 0;
}

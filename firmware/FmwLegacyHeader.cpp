/*
 * Reads the start of a file and checks an older-form header in it. CheckLegacyHeader works on a
 * local copy of the header, so it can zero the CRC field to recompute the CRC without touching the
 * caller's bytes. It then checks the marker, and checks that the header size plus every flagged
 * part size equals the stored total.
 */
#include "firmware/FmwLegacyHeader.h"

#include "firmware/FmwCrc32.h"
#include "firmware/FmwLayout.h"
#include "platform/RegularFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace vx::firmware;

namespace vx::firmware {

bool ReadLegacyHeaderBlock(const char* path, LegacyHeaderBlock& block)
{
    // Zeroed first, so when the file is short the rest of the block reads as zero; a short read is
    // no failure, only a stream error is.
    block.fill(0);
    // Not blocking on a FIFO, and only a regular file is read.
    const int fd = vx::platform::OpenRegularFileForReading(path);
    // On success the stream owns fd and fclose closes it; fd is closed by hand only when fdopen
    // fails.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr, &std::fclose);
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::fread(block.data(), 1, block.size(), file.get());
    return !std::ferror(file.get());
}

std::string LegacyPlatformText(const uint8_t* header)
{
    const char* field = reinterpret_cast<const char*>(header) + offsetof(FmwLegacyHeader, platform);
    // strnlen stops at the field's 256 bytes, so a field with no zero yields all 256 of them.
    return std::string(field, strnlen(field, sizeof FmwLegacyHeader::platform));
}

} // namespace vx::firmware

extern "C" int CheckLegacyHeader(const uint8_t* head, uint32_t* part1Size, uint32_t* part2Size,
                                 uint32_t* part3Size, uint8_t* headerCopy)
{
    if (!head)
        return -1;
    FmwLegacyHeader header;
    std::memcpy(&header, head, sizeof header);
    if (headerCopy)
        std::memcpy(headerCopy, &header, sizeof header);

    const uint32_t stored = header.header_crc;
    header.header_crc = 0;
    if (Crc32(0, &header, sizeof header) != stored)
        return -1;
    if (std::memcmp(header.magic, LegacyMagic, sizeof header.magic) != 0)
        return -1;

    // Summed in 64 bits: part sizes that wrap around 32 bits must not pass for the total.
    const uint32_t sizes[3] = {header.part1_size, header.part2_size, header.part3_size};
    const uint32_t flags[3] = {LegacyPart1, LegacyPart2, LegacyPart3};
    uint32_t* outs[3] = {part1Size, part2Size, part3Size};
    uint64_t total = FMW_LEGACY_HEADER_SIZE;
    for (int i = 0; i < 3; ++i) {
        // Example: flags 0b101 with sizes 10, 20 and 30 give 10, 0 and 30, and a total of 1556 +
        // 40 = 1596.
        const uint32_t present = (header.part_flags & flags[i]) ? sizes[i] : 0;
        if (outs[i])
            *outs[i] = present;
        total += present;
    }
    return total == header.total_size ? 0 : -1;
}

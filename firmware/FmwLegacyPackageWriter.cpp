/*
 * Collects a platform text and up to three optional parts, then lays them out as one older-form
 * package: the zero-initialised header with flags, sizes, total and CRC, then the present parts in
 * part order. writeFile builds the bytes in memory and passes them to WriteFileBytes.
 */
#include "firmware/FmwLegacyPackageWriter.h"

#include "firmware/FmwCrc32.h"
#include "firmware/FmwFileBytes.h"
#include "firmware/FmwLayout.h"

#include <cstring>
#include <limits>

namespace vx::firmware {

void FmwLegacyPackageWriter::setPlatform(std::string_view platform)
{
    // At most 256 - 1 bytes, so the zero-initialised header in build keeps a terminating zero.
    m_platform = std::string(platform.substr(0, sizeof FmwLegacyHeader::platform - 1));
}

bool FmwLegacyPackageWriter::setPart(int part, std::vector<uint8_t> bytes)
{
    if (part < 1 || part > PartCount)
        return false;
    // Parts 1 to 3 fill slots 0 to 2. A later call replaces the bytes, and an empty vector still
    // marks the part present.
    m_parts[static_cast<size_t>(part - 1)] = std::move(bytes);
    return true;
}

std::optional<std::vector<uint8_t>> FmwLegacyPackageWriter::build() const
{
    FmwLegacyHeader header{};
    std::memcpy(header.magic, LegacyMagic, sizeof header.magic);
    std::memcpy(header.platform, m_platform.data(), m_platform.size());
    uint32_t* sizeFields[PartCount] = {&header.part1_size, &header.part2_size, &header.part3_size};
    const uint32_t flags[PartCount] = {LegacyPart1, LegacyPart2, LegacyPart3};
    // Summed in 64 bits so that the 4 GiB check below sees a total that would not fit the 32-bit
    // field.
    uint64_t total = sizeof header;
    for (size_t i = 0; i < PartCount; ++i) {
        if (!m_parts[i])
            continue;
        header.part_flags |= flags[i];
        *sizeFields[i] = static_cast<uint32_t>(m_parts[i]->size());
        total += m_parts[i]->size();
    }
    if (total > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    header.total_size = static_cast<uint32_t>(total);
    // Taken while header_crc is still 0, the same way CheckLegacyHeader recomputes it.
    header.header_crc = Crc32(0, &header, sizeof header); // taken with the field still 0

    std::vector<uint8_t> out;
    out.reserve(header.total_size);
    const auto* headerBytes = reinterpret_cast<const uint8_t*>(&header);
    out.insert(out.end(), headerBytes, headerBytes + sizeof header);
    for (const auto& part : m_parts)
        if (part)
            out.insert(out.end(), part->begin(), part->end());
    return out;
}

bool FmwLegacyPackageWriter::writeFile(const std::string& path, std::string& error) const
{
    const auto bytes = build();
    if (!bytes) {
        error = path + ": the package would exceed 4 GiB";
        return false;
    }
    return WriteFileBytes(path, *bytes, error);
}

} // namespace vx::firmware

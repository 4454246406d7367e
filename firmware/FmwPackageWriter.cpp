/*
 * Collects a package's type, descriptor, texts and images, and build() lays them out as fixed
 * area, mark table, texts in the order added, then images, deriving every offset and CRC without
 * changing any member. The CRC order matters: image entries first, then the header CRCs, and the
 * file CRC last over the assembled bytes.
 */
#include "firmware/FmwPackageWriter.h"

#include "firmware/FmwCrc32.h"
#include "firmware/FmwFileBytes.h"
#include "firmware/FmwLayout.h"

#include <cstring>
#include <limits>

namespace vx::firmware {

void FmwPackageWriter::setType(int32_t type)
{
    m_type = type;
}

void FmwPackageWriter::setDescriptor(const std::array<uint8_t, 12>& descriptor)
{
    m_descriptor = descriptor;
}

void FmwPackageWriter::addText(uint32_t tag, std::string_view text, bool terminate)
{
    std::string bytes(text);
    // The zero belongs to the stored bytes, so it counts in the mark's size and in header_size.
    if (terminate)
        bytes.push_back('\0');
    m_texts.push_back({tag, std::move(bytes)});
}

bool FmwPackageWriter::addImage(uint64_t identifier, std::vector<uint8_t> bytes)
{
    // The fixed area's image table has MaxImages entries, and build() fills it by image position.
    if (m_images.size() >= MaxImages)
        return false;
    m_images.push_back({identifier, std::move(bytes)});
    return true;
}

std::optional<std::vector<uint8_t>> FmwPackageWriter::build() const
{
    // Summed in 64 bits so the check below sees a total beyond 32 bits instead of a wrapped one.
    uint64_t headerSize = FixedAreaSize + uint64_t{VaMarkSize} * m_texts.size();
    for (const Text& text : m_texts)
        headerSize += text.bytes.size();
    uint64_t packageSize = headerSize;
    for (const Image& image : m_images)
        packageSize += image.bytes.size();
    if (packageSize > std::numeric_limits<uint32_t>::max())
        return std::nullopt;

    stHdrFa fixedArea{};
    std::memcpy(fixedArea.magic, m_type > LastFirmwareType ? AlgorithmMagic : FirmwareMagic,
                sizeof fixedArea.magic);
    fixedArea.header_size = static_cast<uint32_t>(headerSize);
    fixedArea.fmw_size = static_cast<uint32_t>(packageSize);
    fixedArea.type = m_type;
    std::memcpy(fixedArea.descriptor, m_descriptor.data(), m_descriptor.size());
    fixedArea.va_nums = static_cast<uint32_t>(m_texts.size());
    fixedArea.img_nums = static_cast<uint32_t>(m_images.size());

    std::vector<va_mark> marks;
    // Texts follow the mark table directly: with FixedAreaSize F, mark size M and texts of 5 and
    // 10 bytes, their offsets are F+2M and F+2M+5.
    uint32_t textStart = FixedAreaSize + VaMarkSize * fixedArea.va_nums;
    for (const Text& text : m_texts) {
        const auto size = static_cast<uint32_t>(text.bytes.size());
        marks.push_back({text.tag, textStart, size});
        textStart += size;
    }
    // Images start at header_size, right after the last text, and follow each other without gaps.
    uint32_t imageOffset = fixedArea.header_size;
    for (size_t i = 0; i < m_images.size(); ++i) {
        const Image& image = m_images[i];
        FmwImageEntry& entry = fixedArea.img[i];
        std::memcpy(entry.identifier, &image.identifier, sizeof entry.identifier);
        entry.offset = imageOffset;
        entry.size = static_cast<uint32_t>(image.bytes.size());
        entry.crc = Crc32(0, image.bytes.data(), image.bytes.size());
        imageOffset += entry.size;
    }

    const auto* fixedBytes = reinterpret_cast<const uint8_t*>(&fixedArea);
    // Taken only after all image entries are filled, so those within the covered span are
    // included.
    fixedArea.header_fa_crc = Crc32(0, fixedBytes + FixedAreaCrcOffset, FixedAreaCrcSize);
    fixedArea.header_vamark_crc = Crc32(0, marks.data(), marks.size() * VaMarkSize);
    // Chains the same fixed-area span, the marks and every text in file order, after the two CRCs
    // above are stored.
    uint32_t headerCrc = Crc32(0, fixedBytes + FixedAreaCrcOffset, FixedAreaCrcSize);
    headerCrc = Crc32(headerCrc, marks.data(), marks.size() * VaMarkSize);
    for (const Text& text : m_texts)
        headerCrc = Crc32(headerCrc, text.bytes.data(), text.bytes.size());
    fixedArea.header_crc = headerCrc;

    std::vector<uint8_t> out;
    out.reserve(fixedArea.fmw_size);
    out.insert(out.end(), fixedBytes, fixedBytes + FixedAreaSize);
    const auto* markBytes = reinterpret_cast<const uint8_t*>(marks.data());
    out.insert(out.end(), markBytes, markBytes + marks.size() * VaMarkSize);
    for (const Text& text : m_texts)
        out.insert(out.end(), text.bytes.begin(), text.bytes.end());
    for (const Image& image : m_images)
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());

    // Covers FileCrcOffset to the end, header CRCs included, and is then patched into the buffer's
    // copy of the fixed area.
    const uint32_t fileCrc = Crc32(0, out.data() + FileCrcOffset, out.size() - FileCrcOffset);
    std::memcpy(out.data() + offsetof(stHdrFa, file_crc), &fileCrc, sizeof fileCrc);
    return out;
}

bool FmwPackageWriter::writeFile(const std::string& path, std::string& error) const
{
    const auto bytes = build();
    if (!bytes) {
        error = path + ": the package would exceed 4 GiB";
        return false;
    }
    return WriteFileBytes(path, *bytes, error);
}

} // namespace vx::firmware

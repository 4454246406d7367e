/*
 * Serves a package held in a caller's block. read copies bytes out after a bounds check, and the
 * CRCs run in place over the block with the caller's function or with Crc32. checkPayload checks
 * file_crc, then computes a CRC for each image entry with a non-zero size and leaves the
 * comparison to ReportImageCrcs.
 */
#include "firmware/FmwMemorySource.h"

#include "firmware/FmwCrc32.h"
#include "firmware/FmwLog.h"

#include <cstring>

namespace vx::firmware {

FmwMemorySource::FmwMemorySource(const uint8_t* data, uint64_t size)
    : m_data(data)
    , m_size(size)
{
}

uint64_t FmwMemorySource::size() const
{
    return m_size;
}

const char* FmwMemorySource::path() const
{
    return nullptr;
}

bool FmwMemorySource::read(uint64_t offset, void* out, size_t length)
{
    // Checked as length > size - offset after offset <= size, so nothing wraps: size 100, offset
    // 90, length 20 fails because 20 > 10.
    if (offset > m_size || length > m_size - offset)
        return false;
    if (length > 0)
        std::memcpy(out, m_data + offset, length);
    return true;
}

int FmwMemorySource::checkDeclaredSize(uint32_t fmwSize, bool checkPayload) const
{
    // A block may hold only the header when the payload is not checked.
    if (!checkPayload || fmwSize <= m_size)
        return FMW_OK;
    FmwLog("Sorry, fmw_size[%u] is more than fmw cache size[%lu], so quit...\n", fmwSize,
           static_cast<unsigned long>(m_size));
    return FMW_ERR_PACKAGE_SIZE;
}

uint32_t FmwMemorySource::crcOf(uint64_t offset, uint32_t length, FmwCrcFunc crc) const
{
    return crc ? crc(m_data + offset, length) : Crc32(0, m_data + offset, length);
}

int FmwMemorySource::checkPayload(const stHdrFa& fixedArea, FmwCrcFunc crc)
{
    FmwLog("fmw cache size[%lu], real fmw size[%u]\n", static_cast<unsigned long>(m_size),
           fixedArea.fmw_size);
    // Covers offset 12 to fmw_size: an fmw_size of 1000 gives 988 bytes.
    const uint32_t fileCrc = crcOf(FileCrcOffset, fixedArea.fmw_size - FileCrcOffset, crc);
    if (fileCrc != fixedArea.file_crc) {
        FmwLog("Sorry, crc[%u] is not equal to file_crc[%u], so quit...\n", fileCrc, fixedArea.file_crc);
        return FMW_ERR_FILE_CRC;
    }
    FmwLog("fmw cache crc[%u] checked ok, then check each img file crc...\n", fileCrc);

    // Entries of size 0 keep a CRC of 0.
    uint32_t imageCrcs[MaxImages] = {};
    for (uint32_t i = 0; i < MaxImages; ++i) {
        const FmwImageEntry& image = fixedArea.img[i];
        if (image.size)
            imageCrcs[i] = crcOf(image.offset, image.size, crc);
    }
    return ReportImageCrcs(fixedArea, imageCrcs);
}

} // namespace vx::firmware

#include "firmware/FmwFileSource.h"

#include "firmware/FmwLog.h"
#include "firmware/FmwRangeCrc.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::firmware {

FmwFileSource::~FmwFileSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FmwFileSource::open(const char* path)
{
    // Non-blocking: a FIFO is refused below instead of waiting for a writer.
    m_fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_size = static_cast<uint64_t>(st.st_size);
    m_path = path;
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

uint64_t FmwFileSource::size() const
{
    return m_size;
}

const char* FmwFileSource::path() const
{
    return m_path;
}

bool FmwFileSource::read(uint64_t offset, void* out, size_t length)
{
    auto* bytes = static_cast<uint8_t*>(out);
    while (length > 0) {
        const ssize_t got = ::pread(m_fd, bytes, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<size_t>(got);
    }
    return true;
}

int FmwFileSource::checkDeclaredSize(uint32_t fmwSize, bool) const
{
    if (fmwSize == m_size)
        return FMW_OK;
    FmwLog("Sorry, fmw_size[%u] is not equal to fmw[%s] size[%lu], so quit...\n", fmwSize, m_path,
           static_cast<unsigned long>(m_size));
    return FMW_ERR_PACKAGE_SIZE;
}

int FmwFileSource::checkPayload(const stHdrFa& fixedArea, FmwCrcFunc)
{
    // Range 0 is the file CRC's; range 1 + i is image i's (empty for an unused entry).
    ByteRange ranges[1 + MaxImages];
    ranges[0] = {FileCrcOffset, fixedArea.fmw_size};
    for (uint32_t i = 0; i < MaxImages; ++i) {
        const FmwImageEntry& image = fixedArea.img[i];
        const uint64_t begin = image.size ? image.offset : FileCrcOffset;
        ranges[1 + i] = {begin, begin + image.size};
    }
    FmwRangeCrc crcs(ranges);

    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[ReadSize]);
    if (!buffer)
        return FMW_ERR_NO_HANDLE_MEMORY;

    // The first read ends where the payload's first (remainder) block ends plus as many
    // whole blocks as fit; every later read is whole blocks.
    const uint64_t payloadLength = fixedArea.fmw_size - FileCrcOffset;
    const uint64_t firstBlock = payloadLength % BlockSize ? payloadLength % BlockSize : BlockSize;
    const uint64_t end = crcs.streamEnd();
    uint64_t position = crcs.streamBegin();
    const uint64_t firstBlockEnd = FileCrcOffset + firstBlock;
    uint64_t readEnd = firstBlockEnd + (ReadSize - (firstBlockEnd - position)) / BlockSize * BlockSize;
    while (position < end) {
        readEnd = std::min(readEnd, end);
        const size_t length = static_cast<size_t>(readEnd - position);
        if (!read(position, buffer.get(), length)) {
            FmwLog("Sorry, read fmw[%s] at offset[%lu] failed, so quit...\n", m_path,
                   static_cast<unsigned long>(position));
            return FMW_ERR_FILE_CRC;
        }
        crcs.feed(buffer.get(), length);
        position = readEnd;
        readEnd = position + ReadSize;
    }

    const uint32_t fileCrc = crcs.crcOf(0);
    if (fileCrc != fixedArea.file_crc) {
        FmwLog("Sorry, crc[%u] is not equal to file_crc[%u], so quit...\n", fileCrc, fixedArea.file_crc);
        return FMW_ERR_FILE_CRC;
    }
    FmwLog("fmw file[%s] crc[%u] checked ok, then check each img file crc...\n", m_path, fileCrc);

    uint32_t imageCrcs[MaxImages] = {};
    for (uint32_t i = 0; i < MaxImages; ++i)
        imageCrcs[i] = crcs.crcOf(1 + i);
    return ReportImageCrcs(fixedArea, imageCrcs);
}

} // namespace vx::firmware

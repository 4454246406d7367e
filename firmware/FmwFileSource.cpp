#include "firmware/FmwFileSource.h"

#include "firmware/FmwLog.h"
#include "firmware/FmwMappedRange.h"
#include "firmware/FmwPayloadCrcs.h"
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

uint64_t FmwFileSource::currentSize() const
{
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void FmwFileSource::logReadFailure(uint64_t position) const
{
    FmwLog("Sorry, read fmw[%s] at offset[%lu] failed, so quit...\n", m_path, static_cast<unsigned long>(position));
}

int FmwFileSource::readPayload(FmwRangeCrc& crcs, uint64_t position, uint64_t end, uint64_t firstBlockEnd)
{
    if (position >= end)
        return FMW_OK;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[ReadSize]);
    if (!buffer)
        return FMW_ERR_NO_HANDLE_MEMORY;
    // Reads end on the payload's block grid: the first where the payload's first (remainder)
    // block ends plus as many whole blocks as fit, every later one whole blocks. A start past
    // the first block (the rest of a mapped walk) may be inside a block: that read ends on the
    // grid again.
    uint64_t readEnd = position < firstBlockEnd
                           ? firstBlockEnd + (ReadSize - (firstBlockEnd - position)) / BlockSize * BlockSize
                           : position + ReadSize - (position - firstBlockEnd) % BlockSize;
    while (position < end) {
        readEnd = std::min(readEnd, end);
        const size_t length = static_cast<size_t>(readEnd - position);
        if (!read(position, buffer.get(), length)) {
            logReadFailure(position);
            return FMW_ERR_FILE_CRC;
        }
        crcs.feed(buffer.get(), length);
        position = readEnd;
        readEnd = position + ReadSize;
    }
    return FMW_OK;
}

int FmwFileSource::checkPayload(const stHdrFa& fixedArea, FmwCrcFunc)
{
    FmwRangeCrc crcs = PayloadCrcs(fixedArea);
    const uint64_t payloadLength = fixedArea.fmw_size - FileCrcOffset;
    const uint64_t firstBlock = payloadLength % BlockSize ? payloadLength % BlockSize : BlockSize;
    const uint64_t end = crcs.streamEnd();
    uint64_t position = crcs.streamBegin();
    if (m_payload == Payload::Mapped) {
        const auto feed = [](void* context, const uint8_t* data, size_t size) {
            static_cast<FmwRangeCrc*>(context)->feed(data, size);
        };
        const MappedWalk walk = WalkMappedRange(m_fd, position, end, feed, &crcs);
        // A cut inside the last page raises nothing (the rest of the page reads as zeros):
        // the file's size after the walk tells.
        const uint64_t sizeAfter = walk == MappedWalk::Done ? currentSize() : end;
        if (walk == MappedWalk::Shrunk || sizeAfter < end) {
            logReadFailure(walk == MappedWalk::Shrunk ? position : sizeAfter);
            return FMW_ERR_FILE_CRC;
        }
    }
    if (const int code = readPayload(crcs, position, end, FileCrcOffset + firstBlock); code != FMW_OK)
        return code;
    return ReportPayloadCrcs(fixedArea, crcs, m_path);
}

} // namespace vx::firmware

#include "firmware/FmwMappedRange.h"

#include "firmware/FmwGuardedAccess.h"

#include <algorithm>

#include <sys/mman.h>

namespace vx::firmware {
namespace {

struct Piece {
    PieceConsumer consume;
    void* context;
    const uint8_t* data;
    size_t size;
};

void HandOut(void* piece)
{
    const Piece& p = *static_cast<const Piece*>(piece);
    p.consume(p.context, p.data, p.size);
}

// A window of the file mapped read-only; unmapped on every way out.
class Window final {
public:
    Window(int fd, uint64_t offset, size_t length)
        : m_length(length)
        , m_base(::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset)))
    {
    }
    ~Window()
    {
        if (mapped())
            ::munmap(m_base, m_length);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    bool mapped() const { return m_base != MAP_FAILED; }
    const uint8_t* bytes() const { return static_cast<const uint8_t*>(m_base); }

private:
    size_t m_length;
    void* m_base;
};

} // namespace

MappedWalk WalkMappedRange(int fd, uint64_t& position, uint64_t end, PieceConsumer consume, void* context)
{
    while (position < end) {
        // Windows start at multiples of their size, so that the kernel can map a large folio
        // of the page cache whole (one entry instead of 512).
        const uint64_t windowStart = position / MappedWindowSize * MappedWindowSize;
        const uint64_t windowEnd = std::min(end, windowStart + MappedWindowSize);
        const Window window(fd, windowStart, static_cast<size_t>(windowEnd - windowStart));
        if (!window.mapped())
            return MappedWalk::Unmapped;
        Piece piece{consume, context, window.bytes() + (position - windowStart),
                    static_cast<size_t>(windowEnd - position)};
        switch (RunGuardedAccess(piece.data, piece.size, &HandOut, &piece)) {
        case GuardedRun::Completed:
            break;
        case GuardedRun::Faulted:
            return MappedWalk::Shrunk;
        case GuardedRun::Unguarded:
            return MappedWalk::Unmapped;
        }
        position = windowEnd;
    }
    return MappedWalk::Done;
}

} // namespace vx::firmware

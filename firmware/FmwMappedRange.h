#pragma once
// A byte range of an open file handed out through a read-only mapping, one window at a time:
// the kernel's page-cache pages are read where they are, without the copy into a buffer that
// every read() makes. On a package the kernel already holds, that copy costs more than the
// CRC over the bytes (docs/firmware-package.md has the figures).
//
// Memory: one window is mapped at a time and unmapped before the next, so the walk adds at
// most one window to the resident set, whatever the size of the file.

#include <cstddef>
#include <cstdint>

namespace vx::firmware {

// 2 MiB: the size of the large page-cache folios the kernel can map with one entry; smaller
// windows cost half again as much per byte, larger ones gain nothing measurable.
inline constexpr uint64_t MappedWindowSize = 2u << 20;

enum class MappedWalk {
    Done,     // every byte of the range was handed out
    Unmapped, // a window could not be mapped (or not guarded): [position, end) is still to read
    Shrunk,   // the file no longer held the bytes at `position` (it was cut while being read)
};

using PieceConsumer = void (*)(void* context, const uint8_t* data, size_t size);

// Hands the bytes of [position, end) of `fd` to `consume` in order, at most one window per
// call; `position` ends where the walk stopped.
MappedWalk WalkMappedRange(int fd, uint64_t& position, uint64_t end, PieceConsumer consume, void* context);

} // namespace vx::firmware

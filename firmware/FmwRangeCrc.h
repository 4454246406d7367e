#pragma once
// The CRC of several (possibly overlapping) ranges of one byte stream, computed while the
// stream passes once. The boundaries of all ranges cut the stream into segments; each byte
// goes through the CRC once, into its segment, and a range's CRC is the combination of the
// CRCs of its segments. This is how a package file is checked in one read: the file CRC
// and the image CRCs share every byte.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::firmware {

struct ByteRange {
    uint64_t begin = 0;
    uint64_t end = 0; // one past the last byte; begin <= end
};

class FmwRangeCrc final {
public:
    explicit FmwRangeCrc(std::span<const ByteRange> ranges);

    // The stream runs from the smallest begin to the largest end.
    uint64_t streamBegin() const;
    uint64_t streamEnd() const;
    // The next `size` bytes of the stream (never beyond its end).
    void feed(const uint8_t* data, size_t size);
    // The CRC of range `index` once the stream has been fed up to the range's end.
    uint32_t crcOf(size_t index) const;

private:
    struct Segment {
        uint64_t begin;
        uint64_t end;
        uint32_t crc;
    };
    size_t segmentAt(uint64_t offset) const;

    std::vector<ByteRange> m_ranges;
    std::vector<Segment> m_segments;
    uint64_t m_position = 0;
    size_t m_current = 0;
};

} // namespace vx::firmware

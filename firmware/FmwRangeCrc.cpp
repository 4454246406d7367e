/*
 * Splits the stream at every range boundary, keeps one running CRC per segment while bytes are fed
 * in order, and assembles a range's CRC from its segments with Crc32Combine.
 */
#include "firmware/FmwRangeCrc.h"

#include "firmware/FmwCrc32.h"

#include <algorithm>

namespace vx::firmware {

FmwRangeCrc::FmwRangeCrc(std::span<const ByteRange> ranges)
    : m_ranges(ranges.begin(), ranges.end())
{
    std::vector<uint64_t> cuts;
    cuts.reserve(m_ranges.size() * 2);
    for (const ByteRange& r : m_ranges) {
        cuts.push_back(r.begin);
        cuts.push_back(r.end);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // Consecutive distinct cuts become segments, gaps between ranges included: ranges [12,100) and
    // [200,300) give [12,100), [100,200) and [200,300). Empty ranges only add a cut.
    for (size_t i = 1; i < cuts.size(); ++i)
        m_segments.push_back({cuts[i - 1], cuts[i], 0});
    m_position = cuts.empty() ? 0 : cuts.front();
}

uint64_t FmwRangeCrc::streamBegin() const
{
    return m_segments.empty() ? m_position : m_segments.front().begin;
}

uint64_t FmwRangeCrc::streamEnd() const
{
    return m_segments.empty() ? m_position : m_segments.back().end;
}

void FmwRangeCrc::feed(const uint8_t* data, size_t size)
{
    // Bytes past the last segment are dropped; a chunk crossing a boundary is split across the
    // segments it covers.
    while (size > 0 && m_current < m_segments.size()) {
        Segment& segment = m_segments[m_current];
        const size_t take = static_cast<size_t>(std::min<uint64_t>(size, segment.end - m_position));
        segment.crc = Crc32(segment.crc, data, take);
        data += take;
        size -= take;
        m_position += take;
        if (m_position == segment.end)
            ++m_current;
    }
}

size_t FmwRangeCrc::segmentAt(uint64_t offset) const
{
    const auto it = std::lower_bound(m_segments.begin(), m_segments.end(), offset,
                                     [](const Segment& s, uint64_t o) { return s.begin < o; });
    return static_cast<size_t>(it - m_segments.begin());
}

uint32_t FmwRangeCrc::crcOf(size_t index) const
{
    const ByteRange& range = m_ranges.at(index);
    uint32_t crc = 0;
    // The range's own begin and end are cuts, so its segments tile it exactly; an empty range runs
    // no step and yields 0.
    for (size_t i = segmentAt(range.begin); i < m_segments.size() && m_segments[i].end <= range.end; ++i)
        crc = Crc32Combine(crc, m_segments[i].crc, m_segments[i].end - m_segments[i].begin);
    return crc;
}

} // namespace vx::firmware

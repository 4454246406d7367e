/*
 * Scans a byte stream for 00 00 01 start codes and returns each unit between them as a span into
 * the caller's buffer, so that buffer must outlive the result.
 */
#include "camsim/AnnexB.h"

namespace vx::camsim {

std::vector<std::span<const uint8_t>> SplitAnnexB(std::span<const uint8_t> stream)
{
    std::vector<std::span<const uint8_t>> units;
    auto startCodeAt = [&](size_t at) {
        return at + 3 <= stream.size() && stream[at] == 0 && stream[at + 1] == 0 && stream[at + 2] == 1;
    };
    size_t i = 0;
    // Bytes before the first start code belong to no unit and are skipped.
    while (i < stream.size() && !startCodeAt(i))
        ++i;
    while (i < stream.size()) {
        const size_t begin = i + 3;
        size_t next = begin;
        while (next < stream.size() && !startCodeAt(next))
            ++next;
        size_t end = next;
        // Trailing zeros are trimmed only when another start code follows; at the very end of the
        // stream they stay in the unit.
        while (end > begin && end < stream.size() && stream[end - 1] == 0)
            --end; // zeros before the next start code (a four-byte one) belong to it
        if (end > begin)
            units.push_back(stream.subspan(begin, end - begin));
        i = next;
    }
    return units;
}

} // namespace vx::camsim

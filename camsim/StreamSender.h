#pragma once
// The sending end of one live stream: the header, then each video and audio block when its
// time has come (25 video blocks and, on the main stream, 25 audio blocks per nominal second),
// replaying the encoded loops with timestamps that keep running. Times are nominal ms.

#include "camsim/MediaLoops.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::camsim {

// Blocks sent per stream and tick at most, so that a late tick cannot burst a whole second.
constexpr int MaxBlocksPerTick = 8;

class StreamSender final {
public:
    StreamSender(uint32_t stream, std::shared_ptr<const VideoLoop> video, std::shared_ptr<const AudioLoop> audio,
                 bool headerOnly, uint32_t now);

    // The StreamHeader payload.
    std::vector<uint8_t> header() const;
    // Appends the StreamBlock frames that are due.
    void appendDue(uint32_t now, std::vector<uint8_t>& out);
    uint64_t blocksSent() const { return m_sent; }

private:
    const uint32_t m_stream;
    const std::shared_ptr<const VideoLoop> m_video;
    const std::shared_ptr<const AudioLoop> m_audio; // main stream only
    const bool m_headerOnly;
    const uint32_t m_start;
    uint64_t m_nextVideo = 0;
    uint64_t m_nextAudio = 0;
    uint64_t m_sent = 0;
};

} // namespace vx::camsim

#pragma once
// The sending end of one RTSP session: replays a camera's encoded loops as RTP over the
// session's interleaved channels, each packet when its time has come on the nominal clock
// (video at the loop's frame rate, G.711 in 40 ms blocks, AAC in 1024-sample frames), with
// timestamps and sequence numbers that keep running across the loop's joins. A session starts
// at the loop's first frame, a key frame.

#include "camsim/AacTone.h"
#include "camsim/MediaLoops.h"
#include "camsim/OnvifSettings.h"
#include "camsim/RtpPacketizer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vx::camsim {

// With the rtsp-stall fault a session sends this much of its stream (nominal ms), then nothing.
constexpr uint32_t RtspStallAfterMs = 2000;
// Packets of one kind sent per session and tick at most, so that a late tick cannot burst.
constexpr int MaxRtspFramesPerTick = 8;

struct RtspMedia {
    std::shared_ptr<const VideoLoop> video;
    AudioCodec audio = AudioCodec::None;
    std::shared_ptr<const AudioLoop> pcmu; // with AudioCodec::Pcmu
    std::shared_ptr<const AacLoop> aac;    // with AudioCodec::Aac
};

class RtspStreamer final {
public:
    // Random starting points (RFC 3550): each track's SSRC, sequence number and timestamp.
    struct Start {
        uint32_t ssrc = 0;
        uint16_t sequence = 0;
        uint32_t timestamp = 0;
    };

    RtspStreamer(RtspMedia media, std::optional<uint8_t> videoChannel, std::optional<uint8_t> audioChannel,
                 Start video, Start audio, bool stall, uint32_t now);

    // Appends the packets that are due. While the client's socket is congested video frames are
    // skipped and the stream resumes at the next key frame.
    void appendDue(uint32_t now, bool congested, std::vector<uint8_t>& out);
    uint64_t framesSent() const { return m_framesSent; }

private:
    void appendVideo(uint64_t elapsedUs, bool congested, std::vector<uint8_t>& out);
    void appendAudio(uint64_t elapsedUs, bool congested, std::vector<uint8_t>& out);

    const RtspMedia m_media;
    std::optional<RtpTrack> m_videoTrack;
    std::optional<RtpTrack> m_audioTrack;
    const uint32_t m_videoBase;
    const uint32_t m_audioBase;
    const bool m_stall;
    const uint32_t m_start;
    uint64_t m_nextVideo = 0;
    uint64_t m_nextAudio = 0;
    bool m_waitForKey = false;
    uint64_t m_framesSent = 0;
};

} // namespace vx::camsim

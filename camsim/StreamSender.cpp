/*
 * Paces the replay of one stream's encoded loops against a nominal millisecond clock. Each call to
 * appendDue appends every video block, then every audio block, whose timestamp is not later than
 * the time since construction, up to a per-call cap. The loops are indexed modulo their length, so
 * the content repeats while the timestamps keep growing. Only stream 0 carries audio.
 */
#include "camsim/StreamSender.h"

namespace vx::camsim {

namespace wire = vx::netsdk::wire;

StreamSender::StreamSender(uint32_t stream, std::shared_ptr<const VideoLoop> video,
                           std::shared_ptr<const AudioLoop> audio, bool headerOnly, uint32_t now)
    : m_stream(stream), m_video(std::move(video)), m_audio(stream == 0 ? std::move(audio) : nullptr),
      m_headerOnly(headerOnly), m_start(now)
{
}

std::vector<uint8_t> StreamSender::header() const
{
    wire::StreamHeader h;
    h.stream = m_stream;
    h.hasVideo = true;
    h.video = m_video->format;
    h.hasAudio = m_audio != nullptr;
    if (m_audio)
        h.audio = m_audio->format;
    return wire::Encode(h);
}

void StreamSender::appendDue(uint32_t now, std::vector<uint8_t>& out)
{
    if (m_headerOnly)
        return;
    // The unsigned 32-bit subtraction still gives the right elapsed time when the millisecond
    // counter wraps between start and now.
    const uint64_t elapsedUs = static_cast<uint64_t>(now - m_start) * 1000;
    const uint64_t fps = m_video->format.frameRateNum;
    const uint64_t den = m_video->format.frameRateDen;
    // When sending falls behind, the cap leaves the remaining due blocks for later calls, so the
    // stream catches up a few blocks at a time.
    for (int i = 0; i < MaxBlocksPerTick; ++i) {
        // For example, at 25/1 fps block 3 is due at 3 * 1000000 * 1 / 25 = 120000 µs, once 120 ms
        // have passed.
        const uint64_t at = m_nextVideo * 1000000 * den / fps;
        if (at > elapsedUs)
            break;
        const EncodedFrame& frame = m_video->frames[m_nextVideo % m_video->frames.size()];
        wire::AppendStreamBlockFrame(out, wire::BlockKind::Video, frame.key ? wire::BlockKeyFrame : 0, at, frame.bytes);
        ++m_nextVideo;
        ++m_sent;
    }
    if (!m_audio)
        return;
    // For example, 320 samples per block at 8000 Hz gives 40000 µs per block, which is 25 blocks
    // per second.
    const uint64_t blockUs = static_cast<uint64_t>(m_audio->format.samplesPerBlock) * 1000000 / m_audio->format.sampleRate;
    for (int i = 0; i < MaxBlocksPerTick; ++i) {
        const uint64_t at = m_nextAudio * blockUs;
        if (at > elapsedUs)
            break;
        wire::AppendStreamBlockFrame(out, wire::BlockKind::Audio, 0, at,
                                     m_audio->blocks[m_nextAudio % m_audio->blocks.size()]);
        ++m_nextAudio;
        ++m_sent;
    }
}

} // namespace vx::camsim

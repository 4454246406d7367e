/*
 * Paces a session's RTP from the encoded loops. Each appendDue call measures the time since
 * construction and appends every video frame and audio frame whose nominal time has come, cycling
 * through the loop's frames without end. RTP timestamps start at the values chosen at SETUP and
 * advance by nominal frame durations, not by send time. A track exists only when it was set up and
 * its media is present.
 */
#include "camsim/RtspStreamer.h"

#include "camsim/RtspSdp.h"

namespace vx::camsim {

RtspStreamer::RtspStreamer(RtspMedia media, std::optional<uint8_t> videoChannel, std::optional<uint8_t> audioChannel,
                           Start video, Start audio, bool stall, uint32_t now)
    : m_media(std::move(media)), m_videoBase(video.timestamp), m_audioBase(audio.timestamp), m_stall(stall),
      m_start(now)
{
    if (videoChannel && m_media.video)
        m_videoTrack = RtpTrack{*videoChannel, VideoPayloadType, video.ssrc, video.sequence};
    const bool sound = (m_media.audio == AudioCodec::Pcmu && m_media.pcmu) || (m_media.audio == AudioCodec::Aac && m_media.aac);
    if (audioChannel && sound)
        m_audioTrack = RtpTrack{*audioChannel, m_media.audio == AudioCodec::Aac ? AacPayloadType : PcmuPayloadType,
                                audio.ssrc, audio.sequence};
}

void RtspStreamer::appendDue(uint32_t now, bool congested, std::vector<uint8_t>& out)
{
    // Unsigned subtraction keeps the elapsed time right across a wrap of the tick counter.
    uint64_t elapsedUs = static_cast<uint64_t>(now - m_start) * 1000;
    // With the stall fault, no frame becomes due after RtspStallAfterMs, yet the connection stays
    // open.
    if (m_stall && elapsedUs > uint64_t{RtspStallAfterMs} * 1000)
        elapsedUs = uint64_t{RtspStallAfterMs} * 1000; // nothing after the first seconds
    if (m_videoTrack)
        appendVideo(elapsedUs, congested, out);
    if (m_audioTrack)
        appendAudio(elapsedUs, congested, out);
}

void RtspStreamer::appendVideo(uint64_t elapsedUs, bool congested, std::vector<uint8_t>& out)
{
    const VideoLoop& loop = *m_media.video;
    const uint64_t fps = loop.format.frameRateNum;
    const uint64_t den = loop.format.frameRateDen;
    // At most MaxRtspFramesPerTick frames per call; a late tick catches up over the following
    // calls.
    for (int i = 0; i < MaxRtspFramesPerTick; ++i) {
        // Example at 25/1 fps: frame 3 is due at 3*1000000/25 = 120000 us and carries the
        // timestamp base plus 3*90000/25 = 10800.
        const uint64_t at = m_nextVideo * 1000000 * den / fps;
        if (at > elapsedUs)
            break;
        const EncodedFrame& frame = loop.frames[m_nextVideo % loop.frames.size()];
        const uint32_t timestamp = m_videoBase + static_cast<uint32_t>(m_nextVideo * VideoClockRate * den / fps);
        ++m_nextVideo;
        // While congested, every due frame is counted but dropped. Afterwards, sending resumes
        // only at a key frame.
        if (congested)
            m_waitForKey = true; // a frame lost: what follows cannot be decoded before a key frame
        if (congested || (m_waitForKey && !frame.key))
            continue;
        m_waitForKey = false;
        AppendVideoAccessUnit(out, *m_videoTrack, loop.codec, timestamp, frame.bytes);
        ++m_framesSent;
    }
}

void RtspStreamer::appendAudio(uint64_t elapsedUs, bool congested, std::vector<uint8_t>& out)
{
    const bool aac = m_media.audio == AudioCodec::Aac;
    const uint64_t rate = aac ? static_cast<uint64_t>(m_media.aac->sampleRate) : m_media.pcmu->format.sampleRate;
    const uint64_t perFrame = aac ? static_cast<uint64_t>(m_media.aac->samplesPerFrame) : m_media.pcmu->format.samplesPerBlock;
    for (int i = 0; i < MaxRtspFramesPerTick; ++i) {
        // Example with 1024 samples per frame at 48000 Hz: frame n is due at n*21333 us, and its
        // timestamp advances 1024 per frame.
        const uint64_t at = m_nextAudio * perFrame * 1000000 / rate;
        if (at > elapsedUs)
            break;
        const uint32_t timestamp = m_audioBase + static_cast<uint32_t>(m_nextAudio * perFrame);
        const uint64_t index = m_nextAudio++;
        // Dropped audio needs no key frame, so sending resumes with the next block.
        if (congested) // dropped with the video
            continue;
        if (aac)
            AppendAacAccessUnit(out, *m_audioTrack, timestamp, m_media.aac->frames[index % m_media.aac->frames.size()]);
        else
            AppendPcmuBlock(out, *m_audioTrack, timestamp, m_media.pcmu->blocks[index % m_media.pcmu->blocks.size()]);
    }
}

} // namespace vx::camsim

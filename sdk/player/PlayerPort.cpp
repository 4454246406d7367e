#include "sdk/player/PlayerPort.h"

#include "sdk/netsdk/NetSdk.h"
#include "sdk/player/G711.h"
#include "sdk/player/Player.h"
#include "sdk/player/SoundOutput.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace vx::player {
namespace {

constexpr int MaxBlock = 8 * 1024 * 1024;
constexpr int MaxAudioBlock = 64 * 1024;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int PlayerPort::open(const void* description, int size, int kind)
{
    std::lock_guard guard(m_lock);
    if (kind == IP_ZKW_KIND_VIDEO)
        return m_video.open(description, size);
    if (kind != IP_ZKW_KIND_AUDIO)
        return IP_ZKW_ERR_ARGUMENT;
    m_audioOpen = false;
    if (!description || size < static_cast<int>(sizeof(IP_NET_DVR_AUDIO_DESCRIPTION)))
        return IP_ZKW_ERR_DESCRIPTION;
    IP_NET_DVR_AUDIO_DESCRIPTION d;
    std::memcpy(&d, description, sizeof d);
    const bool muLaw = std::memcmp(d.codec, "PCMU", 4) == 0;
    const bool aLaw = std::memcmp(d.codec, "PCMA", 4) == 0;
    // G.711 is 8 bits a sample; several channels would need a mixer the cameras never need.
    if ((!muLaw && !aLaw) || d.channels != 1 || d.sampleRate < 4000 || d.sampleRate > 48000)
        return IP_ZKW_ERR_DESCRIPTION;
    m_muLaw = muLaw;
    m_sampleRate = d.sampleRate;
    m_audioOpen = true;
    return IP_ZKW_OK;
}

int PlayerPort::play(void* window)
{
    std::shared_ptr<VideoTarget> target = VideoTarget::find(window);
    std::lock_guard guard(m_lock);
    m_target = target;
    return target ? IP_ZKW_OK : IP_ZKW_ERR_TARGET;
}

int PlayerPort::inputVideo(const void* data, int length, int field)
{
    if (!data || length <= 0 || length > MaxBlock)
        return IP_ZKW_ERR_ARGUMENT;
    const int64_t arrival = NowNs();
    std::lock_guard guard(m_lock);
    if (!m_video.isOpen())
        return IP_ZKW_ERR_PORT;
    ++m_statistics.videoBlocks;
    const std::shared_ptr<VideoTarget> target = m_target.lock();
    auto picture = std::make_shared<Picture>();
    const VideoDecoder::Outcome outcome =
        m_video.decode(static_cast<const uint8_t*>(data), length, field == 1, target ? target->width() : 0,
                       target ? target->height() : 0, *picture);
    switch (outcome) {
    case VideoDecoder::Outcome::Picture:
        ++m_statistics.pictures;
        m_statistics.lastWidth = picture->width;
        m_statistics.lastHeight = picture->height;
        picture->sequence = ++m_sequence;
        picture->arrivalNs = arrival;
        if (target)
            target->publish(std::move(picture));
        return IP_ZKW_OK;
    case VideoDecoder::Outcome::NoPicture:
        return IP_ZKW_OK;
    case VideoDecoder::Outcome::Skipped:
        ++m_statistics.skipped;
        return IP_ZKW_OK;
    case VideoDecoder::Outcome::Error:
        break;
    }
    ++m_statistics.errors;
    return IP_ZKW_ERR_DECODE;
}

int PlayerPort::inputAudio(const void* data, int length, bool heard)
{
    if (!data || length <= 0 || length > MaxAudioBlock)
        return IP_ZKW_ERR_ARGUMENT;
    std::lock_guard guard(m_lock);
    if (!m_audioOpen)
        return IP_ZKW_ERR_PORT;
    std::vector<int16_t> samples(static_cast<size_t>(length));
    DecodeG711(m_muLaw, static_cast<const uint8_t*>(data), samples.size(), samples.data());
    m_statistics.audioSamples += samples.size();
    if (heard)
        SoundOutput::instance().push(samples.data(), samples.size(), m_sampleRate);
    return IP_ZKW_OK;
}

PortStatistics PlayerPort::statistics() const
{
    std::lock_guard guard(m_lock);
    return m_statistics;
}

} // namespace vx::player

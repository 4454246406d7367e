#include "sdk/player/PlayerPort.h"

#include "sdk/netsdk/NetSdk.h"
#include "sdk/player/DecodePool.h"
#include "sdk/player/Player.h"
#include "sdk/player/SoundOutput.h"

#include <chrono>
#include <cstring>

namespace vx::player {
namespace {

constexpr int MaxBlock = 8 * 1024 * 1024;
constexpr int MaxAudioBlock = 64 * 1024;
// Blocks of one port decoded in one turn of the pool before the next port's turn.
constexpr int TurnBlocks = 1;
constexpr auto StatisticsWait = std::chrono::seconds(5);

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

template <class Open>
int PlayerPort::openVideoWith(Open&& openDecoder)
{
    std::lock_guard decode(m_decodeLock);
    {
        std::lock_guard guard(m_queueLock);
        m_videoOpen = false;
        dropQueuedLocked();
    }
    const int result = openDecoder(m_video);
    std::lock_guard guard(m_queueLock);
    m_keyFramesOnly = m_video.keyFramesOnly();
    m_waitKey = false; // the decoder itself starts at a key frame
    m_videoOpen = result == IP_ZKW_OK && !m_closed;
    return result;
}

int PlayerPort::open(const void* description, int size, int kind)
{
    if (kind == IP_ZKW_KIND_VIDEO)
        return openVideoWith([&](VideoDecoder& video) { return video.open(description, size); });
    if (kind != IP_ZKW_KIND_AUDIO)
        return IP_ZKW_ERR_ARGUMENT;
    std::lock_guard guard(m_queueLock);
    m_audioOpen = false;
    m_audio.close();
    if (!description || size < static_cast<int>(sizeof(IP_NET_DVR_AUDIO_DESCRIPTION)))
        return IP_ZKW_ERR_DESCRIPTION;
    IP_NET_DVR_AUDIO_DESCRIPTION d;
    std::memcpy(&d, description, sizeof d);
    const bool muLaw = std::memcmp(d.codec, "PCMU", 4) == 0;
    const bool aLaw = std::memcmp(d.codec, "PCMA", 4) == 0;
    // G.711 is 8 bits a sample; several channels would need a mixer the cameras never need.
    if ((!muLaw && !aLaw) || d.channels != 1)
        return IP_ZKW_ERR_DESCRIPTION;
    const int result = m_audio.openG711(muLaw, d.sampleRate);
    m_audioOpen = result == IP_ZKW_OK && !m_closed;
    return result;
}

int PlayerPort::openVideo(const AVCodecParameters& parameters)
{
    return openVideoWith([&](VideoDecoder& video) { return video.open(parameters); });
}

int PlayerPort::openAudio(const AVCodecParameters& parameters)
{
    std::lock_guard guard(m_queueLock);
    m_audioOpen = false;
    const int result = m_audio.open(parameters);
    m_audioOpen = result == IP_ZKW_OK && !m_closed;
    return result;
}

void PlayerPort::clearPicture()
{
    // No turn runs while the decode lock is held, and what was queued before the break goes:
    // no picture of the gone stream comes after the clear.
    std::lock_guard decode(m_decodeLock);
    {
        std::lock_guard guard(m_queueLock);
        dropQueuedLocked();
    }
    if (const std::shared_ptr<VideoTarget> target = m_target.lock())
        target->clear();
}

int PlayerPort::play(void* window)
{
    std::shared_ptr<VideoTarget> target = VideoTarget::find(window);
    std::lock_guard decode(m_decodeLock);
    m_target = target;
    return target ? IP_ZKW_OK : IP_ZKW_ERR_TARGET;
}

void PlayerPort::dropQueuedLocked()
{
    m_statistics.skipped += m_queue.size();
    m_finished += m_queue.size();
    m_queue.clear();
    m_queuedBytes = 0;
    m_waitKey = !m_keyFramesOnly;
    m_progress.notify_all();
}

int PlayerPort::inputVideo(const void* data, int length, int field)
{
    if (!data || length <= 0 || length > MaxBlock)
        return IP_ZKW_ERR_ARGUMENT;
    const int64_t arrival = NowNs();
    const bool keyFrame = field == 1;
    bool schedule = false;
    {
        std::lock_guard guard(m_queueLock);
        if (!m_videoOpen)
            return IP_ZKW_ERR_PORT;
        ++m_statistics.videoBlocks;
        const bool lagging = !m_queue.empty() && arrival - m_queue.front().arrivalNs > MaxLagMs * 1000000;
        const bool full = m_queue.size() >= MaxQueuedBlocks || m_queuedBytes + static_cast<size_t>(length) > MaxQueuedBytes;
        if (lagging || full)
            dropQueuedLocked();
        if (m_waitKey && !keyFrame && !m_keyFramesOnly) {
            ++m_statistics.skipped;
            return IP_ZKW_OK;
        }
        m_waitKey = false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_queue.push_back(QueuedBlock{std::vector<uint8_t>(bytes, bytes + length), keyFrame, arrival});
        m_queuedBytes += static_cast<size_t>(length);
        ++m_accepted;
        schedule = !m_scheduled;
        m_scheduled = true;
    }
    if (schedule)
        DecodePool::instance().schedule(m_decodeThread, shared_from_this());
    return IP_ZKW_OK;
}

bool PlayerPort::decodeTurn()
{
    std::lock_guard decode(m_decodeLock);
    const std::shared_ptr<VideoTarget> target = m_target.lock();
    for (int turn = 0; turn < TurnBlocks; ++turn) {
        QueuedBlock block;
        {
            std::lock_guard guard(m_queueLock);
            if (m_queue.empty()) {
                m_scheduled = false;
                return false;
            }
            block = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= block.data.size();
        }
        auto picture = std::make_shared<Picture>();
        const VideoDecoder::Outcome outcome =
            m_video.decode(block.data.data(), static_cast<int>(block.data.size()), block.keyFrame,
                           target ? target->width() : 0, target ? target->height() : 0, picture.get());
        const int width = picture->width, height = picture->height;
        // Published before the block counts as finished: the statistics then include it.
        if (outcome == VideoDecoder::Outcome::Picture) {
            picture->sequence = ++m_sequence;
            picture->arrivalNs = block.arrivalNs;
            if (target)
                target->publish(std::move(picture));
        }
        {
            std::lock_guard guard(m_queueLock);
            switch (outcome) {
            case VideoDecoder::Outcome::Picture:
                ++m_statistics.pictures;
                m_statistics.lastWidth = width;
                m_statistics.lastHeight = height;
                break;
            case VideoDecoder::Outcome::NoPicture:
                break;
            case VideoDecoder::Outcome::Skipped:
                ++m_statistics.skipped;
                break;
            case VideoDecoder::Outcome::Error:
                ++m_statistics.errors;
                break;
            }
            ++m_finished;
            m_progress.notify_all();
        }
    }
    std::lock_guard guard(m_queueLock);
    m_scheduled = !m_queue.empty();
    return m_scheduled;
}

void PlayerPort::close()
{
    {
        std::lock_guard guard(m_queueLock);
        m_closed = true;
        m_videoOpen = false;
        m_audioOpen = false;
        dropQueuedLocked();
    }
    // Returns once the turn that runs (if any) is over.
    std::lock_guard decode(m_decodeLock);
}

int PlayerPort::inputAudio(const void* data, int length, bool heard)
{
    if (!data || length <= 0 || length > MaxAudioBlock)
        return IP_ZKW_ERR_ARGUMENT;
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    {
        std::lock_guard guard(m_queueLock);
        if (!m_audioOpen)
            return IP_ZKW_ERR_PORT;
        if (!m_audio.decode(static_cast<const uint8_t*>(data), length, samples, rate))
            ++m_statistics.audioErrors;
        m_statistics.audioSamples += samples.size();
    }
    if (heard && !samples.empty())
        SoundOutput::instance().push(samples.data(), samples.size(), rate);
    return IP_ZKW_OK;
}

PortStatistics PlayerPort::statistics()
{
    std::unique_lock lock(m_queueLock);
    const uint64_t accepted = m_accepted;
    m_progress.wait_for(lock, StatisticsWait, [&] { return m_finished >= accepted; });
    return m_statistics;
}

} // namespace vx::player

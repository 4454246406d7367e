#pragma once
// One player instance: the video decoder, the audio description, and the target its pictures
// go to.
//
// Video blocks are queued by the caller (a stream callback, which must not wait for a decoder)
// and decoded by the decode pool, one turn of a port at a time. The queue never falls behind:
// when its oldest block has waited longer than MaxLagMs, or it holds more than its bounds, what
// waits is dropped and the port waits for the next key frame, so an overloaded port resumes at
// a whole group of pictures with a short delay instead of showing old or smeared pictures.
//
// Locks: m_queueLock guards the queue, the audio settings and the statistics (short holds,
// taken by the callers); m_decodeLock guards the decoder and the target and is held for a whole
// turn, so a stop or a new description waits for the turn that runs.

#include "sdk/player/AudioDecoder.h"
#include "sdk/player/DecodePool.h"
#include "sdk/player/VideoDecoder.h"
#include "sdk/player/VideoTarget.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct AVCodecParameters;

namespace vx::player {

struct PortStatistics {
    uint64_t videoBlocks = 0;
    uint64_t pictures = 0;
    uint64_t skipped = 0; // dropped while waiting for a key frame (after damage or a lag)
    uint64_t errors = 0;
    uint64_t audioSamples = 0;
    uint64_t audioErrors = 0; // audio blocks that did not decode
    int lastWidth = 0;
    int lastHeight = 0;
};

// A block older than this when the next one arrives means the decoders cannot keep up.
inline constexpr int64_t MaxLagMs = 150;
// The most a port queues (a block is at most 8 MiB).
inline constexpr size_t MaxQueuedBlocks = 128;
inline constexpr size_t MaxQueuedBytes = 4u << 20;

class PlayerPort final : public std::enable_shared_from_this<PlayerPort> {
public:
    int open(const void* description, int size, int kind);
    // An RTSP session's streams (a new session opens them again, as a new header does).
    int openVideo(const AVCodecParameters& parameters);
    int openAudio(const AVCodecParameters& parameters);
    int play(void* window);
    // Queues the block for the decode pool; IP_ZKW_OK once the port has a video description.
    int inputVideo(const void* data, int length, int field);
    // Decoded samples go to the sound output while `heard` holds.
    int inputAudio(const void* data, int length, bool heard);
    bool hasAudio() const { return m_audioOpen; }
    // Refuses further blocks, drops the queued ones and waits for the turn that runs.
    void close();
    // The target shows no picture (black) until the next one: the stream is gone.
    void clearPicture();
    // The statistics once the blocks queued before the call are decoded (at most 5 s).
    PortStatistics statistics();

    // Decode pool: decodes a few queued blocks; true when more are waiting.
    bool decodeTurn();

private:
    struct QueuedBlock {
        std::vector<uint8_t> data;
        bool keyFrame = false;
        int64_t arrivalNs = 0;
    };
    // Drops the queue; the port then waits for a key frame. Queue lock held.
    void dropQueuedLocked();
    // Opens the decoder through `openDecoder` with the queue dropped and the turns held off.
    template <class Open>
    int openVideoWith(Open&& openDecoder);

    // The decode pool's thread that serves this port.
    const size_t m_decodeThread = DecodePool::instance().nextThread();

    std::mutex m_decodeLock;
    VideoDecoder m_video;
    std::weak_ptr<VideoTarget> m_target;
    uint64_t m_sequence = 0;

    mutable std::mutex m_queueLock;
    std::condition_variable m_progress;
    std::deque<QueuedBlock> m_queue;
    size_t m_queuedBytes = 0;
    bool m_scheduled = false;
    bool m_waitKey = false;
    bool m_closed = false;
    bool m_keyFramesOnly = false; // MJPEG: every block stands alone
    uint64_t m_accepted = 0;      // blocks queued so far
    uint64_t m_finished = 0;      // of those, decoded or dropped
    std::atomic<bool> m_videoOpen{false};
    std::atomic<bool> m_audioOpen{false};
    AudioDecoder m_audio; // m_queueLock
    PortStatistics m_statistics;
};

} // namespace vx::player

#pragma once
// One player instance: the video decoder, the audio description, and the target its pictures
// go to. Every call takes the port's lock, so one port's blocks are handled one at a time and
// a stop waits for the call that runs.

#include "sdk/player/VideoDecoder.h"
#include "sdk/player/VideoTarget.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vx::player {

struct PortStatistics {
    uint64_t videoBlocks = 0;
    uint64_t pictures = 0;
    uint64_t skipped = 0; // waiting for a key frame
    uint64_t errors = 0;
    uint64_t audioSamples = 0;
    int lastWidth = 0;
    int lastHeight = 0;
};

class PlayerPort final {
public:
    int open(const void* description, int size, int kind);
    int play(void* window);
    int inputVideo(const void* data, int length, int field);
    // Decoded samples go to the sound output while `heard` holds.
    int inputAudio(const void* data, int length, bool heard);
    bool hasAudio() const { return m_audioOpen; }
    PortStatistics statistics() const;

private:
    mutable std::mutex m_lock;
    VideoDecoder m_video;
    std::weak_ptr<VideoTarget> m_target;
    std::atomic<bool> m_audioOpen{false};
    bool m_muLaw = true;
    uint32_t m_sampleRate = 0;
    uint64_t m_sequence = 0;
    PortStatistics m_statistics;
};

} // namespace vx::player

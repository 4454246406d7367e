#pragma once
// The library's one sound output: the samples of the port that is heard go to the default
// audio device through a Qt Multimedia sink that lives on the Qt application's thread. The
// buffer between them holds at most half a second; older samples are dropped, so a stalled
// device never makes memory grow or sound lag behind the picture. Without an application object
// or an audio device the samples are dropped at once (silence).
//
// Threads: push() on decoding threads; the sink on the application's thread.

#include <cstddef>
#include <cstdint>

namespace vx::player {

class SoundOutput final {
public:
    static SoundOutput& instance();

    // Samples of the heard port (16-bit mono at `sampleRate`).
    void push(const int16_t* samples, size_t count, uint32_t sampleRate);
    // Drops what waits (the heard port changed or went quiet).
    void clear();
    // Samples dropped because no device took them in time.
    uint64_t dropped() const;

private:
    SoundOutput() = default;
};

} // namespace vx::player

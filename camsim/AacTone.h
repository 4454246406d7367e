#pragma once
// The AAC sound of the cameras whose RTSP streams carry AAC: a loop of a 440 Hz tone encoded
// once with FFmpeg's own AAC encoder (AAC-LC, mono, 16 kHz), replayed like the video loops.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::camsim {

struct AacLoop {
    int sampleRate = 16000;
    int channels = 1;
    int samplesPerFrame = 1024;
    std::vector<std::vector<uint8_t>> frames; // raw access units (no ADTS headers)
    std::vector<uint8_t> config;              // the AudioSpecificConfig
};

// Frames of the loop; the tone's period divides the loop, so it joins without a click.
constexpr int AacLoopFrames = 16;

// False with a reason when the encoder cannot be opened.
bool EncodeAacTone(AacLoop& out, std::string& error);

} // namespace vx::camsim

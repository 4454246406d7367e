#pragma once
// What a camera streams, prepared once and replayed: a short loop of encoded video (H.264
// through libx264, MJPEG where libx264 is missing; H.265 through libx265 for the ONVIF face's
// RTSP streams) of the test pattern, and a loop of G.711 audio (a tone). Streams replay the same encoded bytes, so a stream costs only its sending.

#include "camsim/OnvifSettings.h"
#include "sdk/netsdk/wire/StreamMessages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::camsim {

struct EncodedFrame {
    std::vector<uint8_t> bytes; // one access unit, Annex B for H.264
    bool key = false;
};

struct VideoLoop {
    netsdk::wire::VideoFormat format;
    VideoCodec codec = VideoCodec::H264; // when format.codec is not MJPG
    std::vector<EncodedFrame> frames; // frame 0 is a key frame; the loop joins at it
    // The parameter sets of frame 0 without start codes (H.264 SPS, PPS; H.265 VPS, SPS, PPS).
    std::vector<std::vector<uint8_t>> parameterSets;
};

struct AudioLoop {
    netsdk::wire::AudioFormat format;
    std::vector<std::vector<uint8_t>> blocks;
};

struct VideoLoopSpec {
    VideoCodec codec = VideoCodec::H264;
    int width = 352;
    int height = 288;
    int frameRate = 25;
    int frames = 100;     // a multiple of keyInterval
    int keyInterval = 50;
    std::string address;  // drawn into every frame
    int64_t clockStart = 0; // civil seconds shown in frame 0, advancing with the frames
};

// The stream settings: 0 main (1280 x 720), 1 sub (352 x 288), both 25 frames per second,
// loops of 4 s with a key frame every 2 s.
VideoLoopSpec StreamLoopSpec(uint32_t stream, const std::string& address, int64_t clockStart);

// Encodes the test pattern; false with a reason when no encoder can be opened. H.264 falls back
// to MJPEG where libx264 is missing; H.265 has no fallback.
bool EncodeVideoLoop(const VideoLoopSpec& spec, VideoLoop& out, std::string& error);

// One second of a 440 Hz tone as G.711 mu-law, 8000 samples per second, blocks of 40 ms.
AudioLoop MakeToneLoop();
uint8_t LinearToMuLaw(int16_t sample);

} // namespace vx::camsim

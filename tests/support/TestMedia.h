#pragma once
// Writes small media files for the audio conversion's tests and benchmark with the FFmpeg
// libraries: a tone of a given length, rate and channel count in a container and codec of the
// test's choosing (an MP3, a WAV renamed to .mp3, a video without sound), optionally with a
// large tag in front.

#include <string>

namespace vx::test {

struct TestMediaSpec {
    const char* container = "mp3";   // FFmpeg muxer name
    const char* audioCodec = "libmp3lame"; // encoder name; null or empty: no audio stream
    bool video = false;             // add a short video stream (MPEG-4 part 2)
    double seconds = 1.0;
    int rate = 44100;
    int channels = 2;
    int bitRate = 128000;
    size_t commentBytes = 0;        // size of a comment tag written before the audio
};

// The tone of channel c is 440 Hz * (c + 1) at half scale. False with a reason on failure.
bool WriteTestMedia(const std::string& path, const TestMediaSpec& spec, std::string& error);

} // namespace vx::test

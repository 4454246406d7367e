#pragma once
// One port's video: H.264 (Annex B, with the SPS and PPS of the description) or MJPEG from the
// network SDK, or H.264, H.265 (HEVC) or MJPEG from an RTSP session, through libavcodec, converted to 32-bit pixels and scaled by libswscale. After a block that does not
// decode, and at the start, blocks are dropped up to the next key frame, so a damaged or
// overloaded stream resumes at a whole group of pictures instead of smearing.
//
// Not thread-safe: the port calls it under its own lock.

#include "sdk/player/VideoTarget.h"

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace vx::player {

class VideoDecoder final {
public:
    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The 536-byte description; an IP_ZKW_ result.
    int open(const void* description, int size);
    // An RTSP session's video stream (H.264, H.265 or MJPEG, with the SDP's parameter sets).
    int open(const AVCodecParameters& parameters);
    bool isOpen() const { return m_context != nullptr; }
    // MJPEG: every block is a whole picture.
    bool keyFramesOnly() const { return m_mjpeg; }

    enum class Outcome { Picture, NoPicture, Skipped, Error };
    // Decodes one block; with a picture, scales it into `picture` at width × height (0: the
    // stream's own size). A null `picture` decodes only (the benchmark's decoding cost).
    Outcome decode(const uint8_t* data, int length, bool keyFrame, int width, int height, Picture* picture);

private:
    void close();
    int openCodec(int codecId, const uint8_t* extradata, int extradataSize);
    bool convert(int width, int height, Picture& picture);

    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    bool m_mjpeg = false;
    bool m_waitKey = true;
};

} // namespace vx::player

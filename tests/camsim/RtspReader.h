#pragma once
// FFmpeg's own RTSP client (libavformat) on a simulated camera's stream, with every wait
// bounded: an interrupt callback ends any read or open past its deadline. Decoders for the
// streams it finds, and a check of the address band the simulator draws into each picture.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vx::camsim::test {

class RtspReader final {
public:
    RtspReader() = default;
    ~RtspReader();
    RtspReader(const RtspReader&) = delete;
    RtspReader& operator=(const RtspReader&) = delete;

    // Opens the URL (credentials in it, "rtsp://user:password@host:port/path"); transport "tcp",
    // "udp" or empty for FFmpeg's default. An AVERROR on failure.
    int open(const std::string& url, const std::string& transport, std::chrono::milliseconds deadline);
    // The next packet, or an AVERROR (AVERROR_EXIT when the deadline passed first).
    int read(AVPacket* packet, std::chrono::milliseconds deadline);
    AVFormatContext* context() const { return m_context; }
    // The first stream of that type; -1 when there is none with a known codec.
    int streamOf(AVMediaType type) const;

private:
    static int interrupted(void* self);

    AVFormatContext* m_context = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
};

struct DecoderFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Decoder = std::unique_ptr<AVCodecContext, DecoderFree>;
Decoder OpenDecoder(const AVCodecParameters* parameters);

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Mean absolute difference (0-255) between the decoded picture's address line (the top band's
// first line of text) and the test pattern drawn with this address at the picture's size: a
// few units for the camera's own address, far more for another one.
double AddressBandDifference(const AVFrame& picture, const std::string& address);

} // namespace vx::camsim::test

/*
 * Encodes the test pattern into a replayable video loop and builds a mu-law tone loop.
 * EncodeVideoLoop opens an encoder, either libx264 or libx265 by name, with MJPEG standing in for
 * H.264 only. For each picture it draws the pattern into a YUV picture, copies the planes into one
 * reused AVFrame, sends it, and drains every ready packet into the loop. After a flush it checks
 * that there is one packet per picture. It then derives the wire format and average bit rate, and
 * lifts the parameter sets out of frame 0. MakeToneLoop fills one second of blocks through
 * LinearToMuLaw.
 */
#include "camsim/MediaLoops.h"

#include "camsim/FfmpegHandles.h"

#include "camsim/AnnexB.h"
#include "camsim/TestPattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace vx::camsim {
namespace {

// H.265 NAL types 32..34 and H.264 types 7 and 8 are the parameter sets that EncodeVideoLoop
// copies out of frame 0.
bool isParameterSet(VideoCodec codec, std::span<const uint8_t> nal)
{
    if (codec == VideoCodec::H265) {
        const int type = H265NalType(nal);
        return type >= 32 && type <= 34; // VPS, SPS, PPS
    }
    const int type = H264NalType(nal);
    return type == 7 || type == 8; // SPS, PPS
}

std::unique_ptr<AVCodecContext, CodecContextFree> openEncoder(const VideoLoopSpec& spec, bool& h26x)
{
    const bool h265 = spec.codec == VideoCodec::H265;
    const AVCodec* codec = avcodec_find_encoder_by_name(h265 ? "libx265" : "libx264");
    // h26x is true only when the named H.26x encoder exists, and it steers every later codec
    // choice. An H.265 spec without libx265 returns null here, because only H.264 falls back to
    // MJPEG.
    h26x = codec != nullptr;
    if (!codec && !h265)
        codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return nullptr;
    std::unique_ptr<AVCodecContext, CodecContextFree> c(avcodec_alloc_context3(codec));
    if (!c)
        return nullptr;
    c->width = spec.width;
    c->height = spec.height;
    // A time base of 1/frameRate, with pts set to the frame index, makes each picture advance by
    // exactly one tick.
    c->time_base = AVRational{1, spec.frameRate};
    c->framerate = AVRational{spec.frameRate, 1};
    c->gop_size = spec.keyInterval;
    // No B-frames and a single thread keep packets in picture order, which the
    // one-packet-per-picture check after the flush expects.
    c->max_b_frames = 0;
    c->thread_count = 1;
    if (h26x && h265) {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        av_opt_set(c->priv_data, "crf", "28", 0);
        av_opt_set(c->priv_data, "forced-idr", "1", 0);
        // Parameter sets before every key frame, as with H.264, so a client may join at any.
        av_opt_set(c->priv_data, "x265-params",
                   "scenecut=0:repeat-headers=1:log-level=none:frame-threads=1:pools=none:bframes=0", 0);
    } else if (h26x) {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
        av_opt_set(c->priv_data, "crf", "26", 0);
        av_opt_set(c->priv_data, "forced-idr", "1", 0);
        // repeat-headers puts SPS and PPS before each key frame. scenecut=0 stops the encoder from
        // adding key frames of its own, so keys fall only where pict_type forces them.
        av_opt_set(c->priv_data, "x264-params", "scenecut=0:repeat-headers=1:log=-1", 0);
    } else {
        // MJPEG takes full-range YUVJ420P. Fixing qmin and qmax at 8 holds the quality constant.
        c->pix_fmt = AV_PIX_FMT_YUVJ420P;
        c->qmin = c->qmax = 8;
    }
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return nullptr;
    return c;
}

// Pulls every packet the encoder has ready. EAGAIN (more input needed) and EOF (flushed) both end
// the loop as success, while any other error is failure. Each packet's bytes are copied before
// unref, so the loop owns them.
bool drain(AVCodecContext* c, AVPacket* packet, VideoLoop& out)
{
    while (true) {
        const int result = avcodec_receive_packet(c, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        out.frames.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size),
                              (packet->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet);
    }
}

} // namespace

VideoLoopSpec StreamLoopSpec(uint32_t stream, const std::string& address, int64_t clockStart)
{
    VideoLoopSpec spec;
    // Only stream 0 changes the size. Any other stream number, not just 1, keeps the 352 x 288
    // default.
    if (stream == 0) {
        spec.width = 1280;
        spec.height = 720;
    }
    spec.address = address;
    spec.clockStart = clockStart;
    return spec;
}

bool EncodeVideoLoop(const VideoLoopSpec& spec, VideoLoop& out, std::string& error)
{
    // out is cleared first, so frames never accumulate across calls. After a failure it may still
    // hold a partial loop.
    out = {};
    bool h26x = false;
    auto c = openEncoder(spec, h26x);
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!c || !frame || !packet) {
        error = "no video encoder";
        return false;
    }
    frame->format = c->pix_fmt;
    frame->width = spec.width;
    frame->height = spec.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        error = "no frame buffer";
        return false;
    }
    YuvFrame picture = MakeYuvFrame(spec.width, spec.height);
    for (int i = 0; i < spec.frames; ++i) {
        // The clock label advances once per frameRate frames. At 25 fps, frames 0..24 show
        // clockStart and frames 25..49 show clockStart + 1.
        DrawTestPattern(picture, i, spec.frames, spec.address, ClockLabel(spec.clockStart + i / spec.frameRate));
        if (av_frame_make_writable(frame.get()) < 0) {
            error = "frame not writable";
            return false;
        }
        const std::vector<uint8_t>* planes[3] = {&picture.y, &picture.u, &picture.v};
        for (int p = 0; p < 3; ++p) {
            // The chroma planes are 4:2:0, at half width and half height. Rows are copied one by
            // one because the frame's linesize may exceed the width.
            const int w = p == 0 ? spec.width : spec.width / 2;
            const int h = p == 0 ? spec.height : spec.height / 2;
            for (int row = 0; row < h; ++row)
                std::memcpy(frame->data[p] + static_cast<ptrdiff_t>(row) * frame->linesize[p],
                            planes[p]->data() + static_cast<size_t>(row * w), static_cast<size_t>(w));
        }
        frame->pts = i;
        frame->pict_type = i % spec.keyInterval == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(c.get(), frame.get()) < 0 || !drain(c.get(), packet.get(), out)) {
            error = "encoding failed";
            return false;
        }
    }
    // Sending null flushes the encoder. The loop is kept only if every picture produced exactly
    // one packet and frame 0 is a key frame, since replay joins the loop there.
    if (avcodec_send_frame(c.get(), nullptr) < 0 || !drain(c.get(), packet.get(), out) ||
        out.frames.size() != static_cast<size_t>(spec.frames) || out.frames.empty() || !out.frames[0].key) {
        error = "the encoder did not give one frame per picture";
        return false;
    }
    size_t bytes = 0;
    for (const EncodedFrame& f : out.frames)
        bytes += f.bytes.size();
    auto& format = out.format;
    const bool h265 = spec.codec == VideoCodec::H265;
    out.codec = spec.codec;
    format.codec = !h26x ? netsdk::wire::FourCc{'M', 'J', 'P', 'G'}
                   : h265 ? netsdk::wire::FourCc{'H', '2', '6', '5'}
                          : netsdk::wire::FourCc{'H', '2', '6', '4'};
    format.width = static_cast<uint16_t>(spec.width);
    format.height = static_cast<uint16_t>(spec.height);
    format.frameRateNum = static_cast<uint16_t>(spec.frameRate);
    format.frameRateDen = 1;
    // Under MJPEG every frame stands alone, so the interval reported is 1.
    format.keyInterval = static_cast<uint16_t>(h26x ? spec.keyInterval : 1);
    // The rate is the average bits per frame times the frame rate. For example, 100 frames
    // totalling 250000 bytes at 25 fps give 250000 * 8 * 25 / 100 = 500000 bit/s.
    format.bitRate = static_cast<uint32_t>(bytes * 8 * static_cast<size_t>(spec.frameRate) / out.frames.size());
    if (h26x) {
        for (std::span<const uint8_t> nal : SplitAnnexB(out.frames[0].bytes)) {
            if (!isParameterSet(spec.codec, nal))
                continue;
            out.parameterSets.emplace_back(nal.begin(), nal.end());
            // The config is Annex B: each parameter set is preceded by a four-byte start code.
            // parameterSets keeps the same sets without start codes.
            format.config.insert(format.config.end(), {0, 0, 0, 1});
            format.config.insert(format.config.end(), nal.begin(), nal.end());
        }
        // A config too large for the wire field is emptied, not truncated. The sets still travel
        // before each key frame through repeat-headers.
        if (format.config.size() > netsdk::wire::MaxCodecConfigBytes)
            format.config.clear();
    }
    return true;
}

// G.711 mu-law. The magnitude is clipped to 32635 and biased by 0x84. The exponent counts down
// from 7 for each clear bit from bit 14, stopping at 0, and the mantissa is the four bits below
// the top bit. The byte is then inverted. For example, 0 becomes 132, which gives exponent 0 and
// mantissa 0, so the result is 0xFF.
uint8_t LinearToMuLaw(int16_t sample)
{
    constexpr int Bias = 0x84;
    constexpr int Clip = 32635;
    int value = sample;
    const int sign = value < 0 ? 0x80 : 0;
    if (sign)
        value = -value;
    value = std::min(value, Clip) + Bias;
    int exponent = 7;
    for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (value >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

AudioLoop MakeToneLoop()
{
    AudioLoop loop;
    const int rate = static_cast<int>(loop.format.sampleRate);
    const int perBlock = static_cast<int>(loop.format.samplesPerBlock);
    // Whole blocks of samplesPerBlock cover one second at the format's rate. At 8000 Hz with 40 ms
    // blocks that is 25 blocks of 320. A 440 Hz tone completes whole cycles in one second, so the
    // loop joins without a phase jump.
    for (int start = 0; start < rate; start += perBlock) {
        std::vector<uint8_t> block(static_cast<size_t>(perBlock));
        for (int i = 0; i < perBlock; ++i) {
            const double t = static_cast<double>(start + i) / rate;
            // An amplitude of 8000 stays well below the mu-law clip of 32635.
            block[static_cast<size_t>(i)] = LinearToMuLaw(static_cast<int16_t>(8000.0 * std::sin(2 * M_PI * 440.0 * t)));
        }
        loop.blocks.push_back(std::move(block));
    }
    return loop;
}

} // namespace vx::camsim

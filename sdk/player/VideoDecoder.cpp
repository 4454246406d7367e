/*
 * Wraps one libavcodec decoder and a cached libswscale scaler. Either open() checks the codec and
 * passes its parameter sets to openCodec(), which allocates the context, packet and frame and
 * frees them all through close() on any failure. decode() copies each block into the reused
 * packet, drains every frame it yields and converts whole frames to BGRA. m_waitKey is set at
 * opening for all but MJPEG and again after any error, and while it is set blocks are skipped
 * until a key frame.
 */
#include "sdk/player/VideoDecoder.h"

#include "sdk/netsdk/NetSdk.h"
#include "sdk/player/Player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace vx::player {
namespace {

constexpr int MaxSide = 8192;

} // namespace

VideoDecoder::~VideoDecoder()
{
    close();
}

void VideoDecoder::close()
{
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
}

int VideoDecoder::open(const void* description, int size)
{
    close();
    // The description is copied into a local struct, so the caller's buffer need not be aligned;
    // anything shorter than the struct is refused.
    if (!description || size < static_cast<int>(sizeof(IP_NET_DVR_VIDEO_DESCRIPTION)))
        return IP_ZKW_ERR_DESCRIPTION;
    IP_NET_DVR_VIDEO_DESCRIPTION d;
    std::memcpy(&d, description, sizeof d);
    AVCodecID id = AV_CODEC_ID_NONE;
    if (std::memcmp(d.codec, "H264", 4) == 0)
        id = AV_CODEC_ID_H264;
    else if (std::memcmp(d.codec, "MJPG", 4) == 0)
        id = AV_CODEC_ID_MJPEG;
    // A configSize above the config array would make openCodec read past it.
    if (id == AV_CODEC_ID_NONE || d.configSize > sizeof d.config)
        return IP_ZKW_ERR_DESCRIPTION;
    return openCodec(id, d.config, static_cast<int>(d.configSize));
}

int VideoDecoder::open(const AVCodecParameters& parameters)
{
    close();
    const AVCodecID id = parameters.codec_id;
    if (id != AV_CODEC_ID_H264 && id != AV_CODEC_ID_HEVC && id != AV_CODEC_ID_MJPEG)
        return IP_ZKW_ERR_DESCRIPTION;
    return openCodec(id, parameters.extradata, parameters.extradata_size);
}

int VideoDecoder::openCodec(int codecId, const uint8_t* extradata, int extradataSize)
{
    const auto id = static_cast<AVCodecID>(codecId);
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec)
        return IP_ZKW_ERR_DESCRIPTION;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame) {
        close();
        return IP_ZKW_ERR_DESCRIPTION;
    }
    // One decoding thread per port: hundreds of ports each starting a thread pool would starve
    // the machine, and one live stream's pictures come one at a time anyway.
    m_context->thread_count = 1;
    if (extradataSize > 0 && extradata) {
        // libavcodec expects AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes after extradata, hence
        // av_mallocz and the larger size; avcodec_free_context frees this buffer with the context.
        m_context->extradata = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(extradataSize) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!m_context->extradata) {
            close();
            return IP_ZKW_ERR_DESCRIPTION;
        }
        std::memcpy(m_context->extradata, extradata, static_cast<size_t>(extradataSize));
        m_context->extradata_size = extradataSize;
    }
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        close();
        return IP_ZKW_ERR_DESCRIPTION;
    }
    m_mjpeg = id == AV_CODEC_ID_MJPEG;
    m_waitKey = !m_mjpeg;
    return IP_ZKW_OK;
}

VideoDecoder::Outcome VideoDecoder::decode(const uint8_t* data, int length, bool keyFrame, int width, int height,
                                           Picture* picture)
{
    if (!m_context || !data || length <= 0)
        return Outcome::Error;
    if (m_waitKey && !keyFrame)
        return Outcome::Skipped;
    // av_new_packet also zeroes the padding after the length bytes, which the decoder reads past
    // the data.
    if (av_new_packet(m_packet, length) < 0)
        return Outcome::Error;
    std::memcpy(m_packet->data, data, static_cast<size_t>(length));
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    Outcome outcome = Outcome::NoPicture;
    if (sent < 0) {
        outcome = Outcome::Error;
    } else {
        // A live stream has no B-frames to reorder: each block gives at most one picture; a
        // second one (from a broken stream) only replaces the first.
        while (avcodec_receive_frame(m_context, m_frame) == 0) {
            // A frame with decode errors or the corrupt flag makes the outcome Error even though a
            // frame came, so the next blocks wait for a key frame.
            const bool whole = !(m_frame->decode_error_flags) && !(m_frame->flags & AV_FRAME_FLAG_CORRUPT);
            // With a null picture a whole frame counts as Picture without conversion; a failed
            // conversion leaves the outcome as it was.
            if (whole && (!picture || convert(width, height, *picture)))
                outcome = Outcome::Picture;
            else if (!whole)
                outcome = Outcome::Error;
            av_frame_unref(m_frame);
        }
    }
    // Only an Error arms the wait again; a block that decoded, or gave no frame yet, clears it.
    m_waitKey = outcome == Outcome::Error && !m_mjpeg;
    return outcome;
}

bool VideoDecoder::convert(int width, int height, Picture& picture)
{
    const int sourceWidth = m_frame->width;
    const int sourceHeight = m_frame->height;
    // A frame with no size, or with a side above 8192, is refused before the scaler is set up for
    // it.
    if (sourceWidth <= 0 || sourceHeight <= 0 || sourceWidth > MaxSide || sourceHeight > MaxSide)
        return false;
    if (width <= 0 || height <= 0) {
        width = sourceWidth;
        height = sourceHeight;
    }
    // The cached context is kept while sizes and formats stay the same and rebuilt when they
    // change, as when the widget is resized.
    m_scaler = sws_getCachedContext(m_scaler, sourceWidth, sourceHeight, static_cast<AVPixelFormat>(m_frame->format),
                                    width, height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    picture.width = width;
    picture.height = height;
    picture.stride = width * 4;
    // Lines have no padding: 640 × 480 gives a stride of 2560 and 1,228,800 bytes.
    picture.pixels.resize(static_cast<size_t>(picture.stride) * static_cast<size_t>(height));
    uint8_t* planes[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {picture.stride, 0, 0, 0};
    // sws_scale returns the output lines written; fewer than height counts as a failed conversion.
    return sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, sourceHeight, planes, strides) == height;
}

} // namespace vx::player

/*
 * Encodes a small synthetic media file with libavformat and libavcodec. WriteTestMedia makes one
 * Writer whose write() allocates the output context, opens an audio encoder and/or an MPEG-4 video
 * encoder with one stream each, opens the file and writes the header, then encodes all video
 * frames before all audio frames and writes the trailer. Every encoder's packets pass through
 * drain(), which rescales timestamps to the stream's time base and hands them to the interleaving
 * muxer. The first failing step sets the error text and stops, and the destructor frees whatever
 * was allocated up to that point.
 */
#include "support/TestMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>

namespace vx::test {
namespace {

class Writer final {
public:
    // The free functions accept pointers that are still null, so this is correct after a write
    // that stopped at any step; the file handle is closed only when avio_open succeeded.
    ~Writer()
    {
        avcodec_free_context(&m_audio);
        avcodec_free_context(&m_video);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        if (m_out) {
            if (m_opened)
                avio_closep(&m_out->pb);
            avformat_free_context(m_out);
        }
    }

    bool write(const std::string& path, const TestMediaSpec& spec, std::string& error)
    {
        // The muxer is named rather than guessed from the path, so container "wav" with a path
        // ending in .mp3 gives a WAV file under an MP3 name.
        if (avformat_alloc_output_context2(&m_out, nullptr, spec.container, path.c_str()) < 0 || !m_out)
            return fail(error, "no muxer");
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        // A null or empty codec name skips the audio stream, so audioCodec "" with video true
        // gives a video without sound.
        if (spec.audioCodec && *spec.audioCodec && !openAudio(spec, error))
            return false;
        if (spec.video && !openVideo(error))
            return false;
        // Metadata must be set before avformat_write_header, which writes the tags, so a large
        // comment lands ahead of every audio packet.
        if (spec.commentBytes > 0)
            av_dict_set(&m_out->metadata, "comment", std::string(spec.commentBytes, 'c').c_str(), 0);
        if (avio_open(&m_out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return fail(error, "cannot create " + path);
        // Set only after a successful open, so the destructor never closes a handle that was not
        // opened.
        m_opened = true;
        if (avformat_write_header(m_out, nullptr) < 0)
            return fail(error, "header");
        if (m_video && !writeVideo(spec, error))
            return false;
        if (m_audio && !writeAudio(spec, error))
            return false;
        if (av_write_trailer(m_out) < 0)
            return fail(error, "trailer");
        return true;
    }

private:
    static bool fail(std::string& error, std::string reason)
    {
        error = std::move(reason);
        return false;
    }

    bool openAudio(const TestMediaSpec& spec, std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(spec.audioCodec);
        if (!codec)
            return fail(error, std::string("no encoder ") + spec.audioCodec);
        m_audio = avcodec_alloc_context3(codec);
        m_audio->sample_rate = spec.rate;
        av_channel_layout_default(&m_audio->ch_layout, spec.channels);
        // The encoder's first listed sample format is used, and writeAudio fills float, 32-bit or
        // 16-bit samples to match it.
        m_audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        m_audio->bit_rate = spec.bitRate;
        // With a time base of 1/rate, a frame's pts is its first sample's index.
        m_audio->time_base = AVRational{1, spec.rate};
        // Containers that want codec headers once, globally, need this flag set before
        // avcodec_open2.
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_audio, codec, nullptr) < 0)
            return fail(error, "cannot open the audio encoder");
        m_audioStream = avformat_new_stream(m_out, nullptr);
        avcodec_parameters_from_context(m_audioStream->codecpar, m_audio);
        m_audioStream->time_base = m_audio->time_base;
        return true;
    }

    bool openVideo(std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec)
            return fail(error, "no MPEG-4 encoder");
        m_video = avcodec_alloc_context3(codec);
        m_video->width = 64;
        m_video->height = 48;
        m_video->pix_fmt = AV_PIX_FMT_YUV420P;
        // Ten frames per second: writeVideo makes seconds * 10 frames with pts 0, 1, 2 and so on.
        m_video->time_base = AVRational{1, 10};
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_video, codec, nullptr) < 0)
            return fail(error, "cannot open the video encoder");
        m_videoStream = avformat_new_stream(m_out, nullptr);
        avcodec_parameters_from_context(m_videoStream->codecpar, m_video);
        m_videoStream->time_base = m_video->time_base;
        return true;
    }

    // EAGAIN means the encoder wants more input and EOF means a flush is complete; both end the
    // loop without error. The one packet is reused for every receive.
    bool drain(AVCodecContext* codec, AVStream* stream, std::string& error)
    {
        for (;;) {
            const int got = avcodec_receive_packet(codec, m_packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return fail(error, "encoding");
            av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
            m_packet->stream_index = stream->index;
            if (av_interleaved_write_frame(m_out, m_packet) < 0)
                return fail(error, "writing");
        }
    }

    bool writeVideo(const TestMediaSpec& spec, std::string& error)
    {
        // At least one frame: 0.05 s would otherwise give 0.
        const int frames = std::max(1, static_cast<int>(spec.seconds * 10));
        for (int i = 0; i < frames; ++i) {
            av_frame_unref(m_frame);
            m_frame->format = m_video->pix_fmt;
            m_frame->width = m_video->width;
            m_frame->height = m_video->height;
            if (av_frame_get_buffer(m_frame, 0) < 0)
                return fail(error, "video frame");
            // YUV420P has a full-size Y plane and U and V planes of half width and height. Each
            // frame is one flat value per plane, 16 + 7i + plane, wrapped to a byte: frame 40,
            // plane 0 gives 296, stored as 40.
            for (int plane = 0; plane < 3; ++plane)
                for (int y = 0; y < (plane ? m_frame->height / 2 : m_frame->height); ++y)
                    std::fill_n(m_frame->data[plane] + y * m_frame->linesize[plane],
                                plane ? m_frame->width / 2 : m_frame->width, static_cast<uint8_t>(16 + i * 7 + plane));
            m_frame->pts = i;
            if (avcodec_send_frame(m_video, m_frame) < 0 || !drain(m_video, m_videoStream, error))
                return fail(error, "video encoding");
        }
        // A null frame flushes the encoder, and the drain that follows collects the packets it was
        // still holding.
        return avcodec_send_frame(m_video, nullptr) >= 0 && drain(m_video, m_videoStream, error);
    }

    bool writeAudio(const TestMediaSpec& spec, std::string& error)
    {
        // 1.0 s at 44100 Hz is 44100 samples; with a frame_size of 1152 that is 38 full chunks and
        // a last chunk of 324. Encoders that report no frame size get 1024-sample chunks.
        const int64_t total = static_cast<int64_t>(std::llround(spec.seconds * spec.rate));
        const int chunk = m_audio->frame_size > 0 ? m_audio->frame_size : 1024;
        const auto format = static_cast<AVSampleFormat>(m_audio->sample_fmt);
        const bool planar = av_sample_fmt_is_planar(format);
        for (int64_t done = 0; done < total;) {
            const int count = static_cast<int>(std::min<int64_t>(chunk, total - done));
            av_frame_unref(m_frame);
            m_frame->format = format;
            m_frame->nb_samples = count;
            m_frame->sample_rate = spec.rate;
            av_channel_layout_copy(&m_frame->ch_layout, &m_audio->ch_layout);
            if (av_frame_get_buffer(m_frame, 0) < 0)
                return fail(error, "audio frame");
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < spec.channels; ++c) {
                    const double t = static_cast<double>(done + i) / spec.rate;
                    const double v = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * (c + 1) * t);
                    // Interleaved samples share plane 0: with 2 channels, sample 3 of channel 1 is
                    // at index 7. Planar samples sit at index 3 in plane 1.
                    const int index = planar ? i : i * spec.channels + c;
                    uint8_t* base = m_frame->extended_data[planar ? c : 0];
                    switch (format) {
                    case AV_SAMPLE_FMT_FLT:
                    case AV_SAMPLE_FMT_FLTP:
                        reinterpret_cast<float*>(base)[index] = static_cast<float>(v);
                        break;
                    case AV_SAMPLE_FMT_S32:
                    case AV_SAMPLE_FMT_S32P:
                        reinterpret_cast<int32_t*>(base)[index] = static_cast<int32_t>(v * 2147483647.0);
                        break;
                    // Every other sample format, S16 and S16P included, is written as 16-bit.
                    default:
                        reinterpret_cast<int16_t*>(base)[index] = static_cast<int16_t>(v * 32767.0);
                        break;
                    }
                }
            }
            // The pts is taken before done advances, so it counts the samples already sent.
            m_frame->pts = done;
            done += count;
            if (avcodec_send_frame(m_audio, m_frame) < 0 || !drain(m_audio, m_audioStream, error))
                return fail(error, "audio encoding");
        }
        return avcodec_send_frame(m_audio, nullptr) >= 0 && drain(m_audio, m_audioStream, error);
    }

    AVFormatContext* m_out = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVCodecContext* m_video = nullptr;
    AVStream* m_audioStream = nullptr;
    AVStream* m_videoStream = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    bool m_opened = false;
};

} // namespace

// A fresh Writer per call frees every FFmpeg object on return, whether or not the write succeeded.
bool WriteTestMedia(const std::string& path, const TestMediaSpec& spec, std::string& error)
{
    Writer writer;
    return writer.write(path, spec, error);
}

} // namespace vx::test

/*
 * Encodes the tone loop of AacLoop with FFmpeg's encoder named "aac". It opens that encoder at the
 * loop's rate and channel count, at 32 kbit/s and with a global header, and copies the encoder's
 * extradata into config. It then feeds three passes of the loop's frames and keeps the packets of
 * the middle pass in frames. out is reset first, so its member defaults choose the encoder's rate,
 * channel count and expected frame size.
 */
#include "camsim/AacTone.h"

#include "camsim/FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cmath>
#include <memory>

namespace vx::camsim {

bool EncodeAacTone(AacLoop& out, std::string& error)
{
    out = {};
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    std::unique_ptr<AVCodecContext, CodecContextFree> c(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!c) {
        error = "no AAC encoder";
        return false;
    }
    c->sample_rate = out.sampleRate;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->bit_rate = 32000;
    av_channel_layout_default(&c->ch_layout, out.channels);
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // the AudioSpecificConfig in extradata, for the SDP
    // The encoder's frame_size must equal samplesPerFrame, because each frame filled below holds
    // exactly that many samples and the loop's sample positions are counted in it. Without
    // extradata, config would be empty.
    if (avcodec_open2(c.get(), codec, nullptr) < 0 || c->frame_size != out.samplesPerFrame || !c->extradata) {
        error = "the AAC encoder cannot be opened";
        return false;
    }
    out.config.assign(c->extradata, c->extradata + c->extradata_size);
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!frame || !packet) {
        error = "out of memory";
        return false;
    }
    frame->format = c->sample_fmt;
    frame->nb_samples = c->frame_size;
    frame->sample_rate = c->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        error = "no frame buffer";
        return false;
    }
    // A whole number of periods in the loop: the tone is 440 Hz rounded to that.
    const int loopSamples = AacLoopFrames * out.samplesPerFrame;
    // With the defaults, 16 frames of 1024 samples make 16384 samples at 16000 Hz, which is 1.024
    // s. 440 Hz times 1.024 s gives 450.56, rounded to 451 cycles, about 440.4 Hz.
    const double cycles = std::round(440.0 * loopSamples / out.sampleRate);
    // The loop is encoded three times and the middle pass kept: its frames carry no encoder
    // start-up and flow into each other as the loop repeats.
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < 3 * AacLoopFrames; ++i) {
        if (av_frame_make_writable(frame.get()) < 0) {
            error = "frame not writable";
            return false;
        }
        // The format is planar float and the loop is mono, so plane 0 holds every sample of the
        // frame.
        float* samples = reinterpret_cast<float*>(frame->data[0]);
        for (int k = 0; k < out.samplesPerFrame; ++k) {
            // The position restarts every AacLoopFrames frames, so each of the three passes writes
            // the same samples.
            const int at = (i % AacLoopFrames) * out.samplesPerFrame + k;
            samples[k] = static_cast<float>(0.25 * std::sin(2 * M_PI * cycles * at / loopSamples));
        }
        // The pts keeps rising across the passes, so the encoder sees one continuous stream rather
        // than three restarts.
        frame->pts = static_cast<int64_t>(i) * out.samplesPerFrame;
        if (avcodec_send_frame(c.get(), frame.get()) < 0) {
            error = "AAC encoding failed";
            return false;
        }
        // The encoder may hold frames back, so each send is followed by draining whatever packets
        // are ready. There is no flush at the end, so packets of the last pass may never arrive;
        // only two passes are required.
        while (avcodec_receive_packet(c.get(), packet.get()) == 0) {
            packets.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    }
    if (packets.size() < 2 * AacLoopFrames) {
        error = "the AAC encoder gave too few frames";
        return false;
    }
    // These are packets 16 to 31, the second pass when the encoder gives one packet per frame.
    out.frames.assign(packets.begin() + AacLoopFrames, packets.begin() + 2 * AacLoopFrames);
    return true;
}

} // namespace vx::camsim

#include "sdk/player/AudioDecoder.h"

#include "sdk/player/G711.h"
#include "sdk/player/Player.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>

namespace vx::player {
namespace {

constexpr uint32_t MinRate = 4000;
constexpr uint32_t MaxRate = 48000;

int16_t Clamp16(float value)
{
    return static_cast<int16_t>(std::clamp(value * 32767.0f, -32768.0f, 32767.0f));
}

// One sample of one channel of the frame, as a float of -1..1.
float SampleAt(const AVFrame& frame, int channel, int index)
{
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const int channels = frame.ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const uint8_t* plane = planar ? frame.extended_data[channel] : frame.extended_data[0];
    const int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(plane)[at];
    case AV_SAMPLE_FMT_S16:
        return static_cast<float>(reinterpret_cast<const int16_t*>(plane)[at]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
        return static_cast<float>(reinterpret_cast<const int32_t*>(plane)[at]) / 2147483648.0f;
    default:
        return 0.0f;
    }
}

} // namespace

AudioDecoder::~AudioDecoder()
{
    close();
}

void AudioDecoder::close()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
    m_kind = Kind::None;
    m_sampleRate = 0;
}

int AudioDecoder::openG711(bool muLaw, uint32_t sampleRate)
{
    close();
    if (sampleRate < MinRate || sampleRate > MaxRate)
        return IP_ZKW_ERR_DESCRIPTION;
    m_kind = muLaw ? Kind::MuLaw : Kind::ALaw;
    m_sampleRate = sampleRate;
    return IP_ZKW_OK;
}

int AudioDecoder::open(const AVCodecParameters& parameters)
{
    close();
    const auto rate = static_cast<uint32_t>(std::max(parameters.sample_rate, 0));
    // G.711 is 8 bits a sample; several channels would need a mixer the cameras never need.
    if (parameters.codec_id == AV_CODEC_ID_PCM_MULAW || parameters.codec_id == AV_CODEC_ID_PCM_ALAW)
        return parameters.ch_layout.nb_channels > 1 ? IP_ZKW_ERR_DESCRIPTION
                                                     : openG711(parameters.codec_id == AV_CODEC_ID_PCM_MULAW, rate);
    if (parameters.codec_id != AV_CODEC_ID_AAC)
        return IP_ZKW_ERR_DESCRIPTION;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec)
        return IP_ZKW_ERR_DESCRIPTION;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame || avcodec_parameters_to_context(m_context, &parameters) < 0) {
        close();
        return IP_ZKW_ERR_DESCRIPTION;
    }
    m_context->thread_count = 1;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        close();
        return IP_ZKW_ERR_DESCRIPTION;
    }
    m_kind = Kind::Codec;
    m_sampleRate = rate;
    return IP_ZKW_OK;
}

bool AudioDecoder::decode(const uint8_t* data, int length, std::vector<int16_t>& samples, uint32_t& sampleRate)
{
    if (!data || length <= 0 || m_kind == Kind::None)
        return false;
    if (m_kind != Kind::Codec) {
        const size_t first = samples.size();
        samples.resize(first + static_cast<size_t>(length));
        DecodeG711(m_kind == Kind::MuLaw, data, static_cast<size_t>(length), samples.data() + first);
        sampleRate = m_sampleRate;
        return true;
    }
    if (av_new_packet(m_packet, length) < 0)
        return false;
    std::memcpy(m_packet->data, data, static_cast<size_t>(length));
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0)
        return false;
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        appendFrame(samples);
        av_frame_unref(m_frame);
    }
    sampleRate = m_sampleRate;
    return true;
}

void AudioDecoder::appendFrame(std::vector<int16_t>& samples)
{
    const int channels = m_frame->ch_layout.nb_channels;
    if (channels <= 0 || m_frame->sample_rate < static_cast<int>(MinRate) ||
        m_frame->sample_rate > static_cast<int>(MaxRate))
        return;
    m_sampleRate = static_cast<uint32_t>(m_frame->sample_rate);
    samples.reserve(samples.size() + static_cast<size_t>(m_frame->nb_samples));
    for (int k = 0; k < m_frame->nb_samples; ++k) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += SampleAt(*m_frame, c, k);
        samples.push_back(Clamp16(sum / static_cast<float>(channels)));
    }
}

} // namespace vx::player

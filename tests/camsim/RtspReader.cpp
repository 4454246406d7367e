#include "tests/camsim/RtspReader.h"

#include "camsim/TestPattern.h"

#include <algorithm>
#include <cstdlib>

namespace vx::camsim::test {

RtspReader::~RtspReader()
{
    if (m_context)
        avformat_close_input(&m_context);
}

int RtspReader::interrupted(void* self)
{
    return std::chrono::steady_clock::now() > static_cast<RtspReader*>(self)->m_deadline ? 1 : 0;
}

int RtspReader::open(const std::string& url, const std::string& transport, std::chrono::milliseconds deadline)
{
    m_deadline = std::chrono::steady_clock::now() + deadline;
    m_context = avformat_alloc_context();
    if (!m_context)
        return AVERROR(ENOMEM);
    m_context->interrupt_callback = {&RtspReader::interrupted, this};
    AVDictionary* options = nullptr;
    if (!transport.empty())
        av_dict_set(&options, "rtsp_transport", transport.c_str(), 0);
    av_dict_set(&options, "timeout", "10000000", 0); // socket reads, microseconds
    const int result = avformat_open_input(&m_context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    return result; // on failure FFmpeg has freed the context and set it to null
}

int RtspReader::read(AVPacket* packet, std::chrono::milliseconds deadline)
{
    m_deadline = std::chrono::steady_clock::now() + deadline;
    return av_read_frame(m_context, packet);
}

int RtspReader::streamOf(AVMediaType type) const
{
    for (unsigned i = 0; m_context && i < m_context->nb_streams; ++i) {
        const AVCodecParameters* p = m_context->streams[i]->codecpar;
        if (p->codec_type == type && p->codec_id != AV_CODEC_ID_NONE)
            return static_cast<int>(i);
    }
    return -1;
}

Decoder OpenDecoder(const AVCodecParameters* parameters)
{
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    Decoder decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        return nullptr;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

double AddressBandDifference(const AVFrame& picture, const std::string& address)
{
    YuvFrame expected = MakeYuvFrame(picture.width, picture.height);
    DrawTestPattern(expected, 0, 100, address, ClockLabel(0));
    // The address line as TestPattern draws it: 7 glyph rows of `scale` pixels from y = scale,
    // 6 * scale pixels per character from x = 2 * scale.
    const int scale = std::max(1, picture.height / 144);
    const int x1 = std::min(picture.width, 2 * scale + 6 * scale * static_cast<int>(address.size()));
    double sum = 0;
    int count = 0;
    for (int y = scale; y < 8 * scale; ++y) {
        for (int x = 0; x < x1; ++x) {
            const int got = picture.data[0][y * picture.linesize[0] + x];
            sum += std::abs(got - expected.y[static_cast<size_t>(y * picture.width + x)]);
            ++count;
        }
    }
    return count ? sum / count : 255.0;
}

} // namespace vx::camsim::test

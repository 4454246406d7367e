#include "batch/AudioToPcm.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cstdio>
#include <mutex>
#include <vector>

namespace vx::batch {
namespace {

// FFmpeg allocates what a file's headers claim before it reads it: a 1.7 KB WAV whose metadata
// chunk claims 2 GB took 1 GB of memory before the read failed. No allocation of a real
// conversion (or of a picture up to 4K, since the setting is the process's) comes near 64 MiB,
// so a larger one is refused and the file fails to open. Set once, before the first open.
constexpr size_t MaxLibraryAllocation = size_t{64} << 20;

void LimitLibraryAllocations()
{
    static std::once_flag once;
    std::call_once(once, [] { av_max_alloc(MaxLibraryAllocation); });
}

// The failure texts, as the command-line tool and the upload's message box show them.
constexpr const char* FrameAllocFailed = "Error allocating the frame";
constexpr const char* OpenFailed = "Error opening the file";
constexpr const char* StreamInfoFailed = "Error finding the stream info";
constexpr const char* NoAudioStream = "Could not find any audio stream in the file";
constexpr const char* NoDecoder = "Couldn't find a proper decoder";
constexpr const char* DecoderOpenFailed = "Couldn't open the context with the decoder";
constexpr const char* SwrCreateFailed = "Couldn't create the SwrContext";
constexpr const char* SwrInitFailed = "Couldn't initialize the SwrContext";
constexpr const char* OutputCreateFailed = PcmCreateFailedMessage;
constexpr const char* OutputWriteFailed = "Error writing the output file";
constexpr const char* OutputTooLarge = "The output would exceed its size limit";
constexpr const char* NoSamples = "No audio could be decoded from the file";
constexpr const char* BadArguments = "Invalid output format";

constexpr int MaxRate = 768000;
constexpr size_t OutputBufferBytes = size_t{1} << 20;

// The input side of the resampler: what the decoder delivers. A stream may change it between
// frames; the resampler is then drained and set up anew.
struct InputFormat {
    int rate = 0;
    int format = AV_SAMPLE_FMT_NONE;
    int channels = 0;
    bool operator==(const InputFormat&) const = default;
};

class Conversion final {
public:
    Conversion(int channels, int bits, int rate, uint64_t limit)
        : m_outChannels(channels == 1 ? 1 : 2)
        , m_outFormat(bits == 32 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16)
        , m_outRate(rate)
        , m_limit(limit)
    {
        av_channel_layout_default(&m_outLayout, m_outChannels);
    }

    ~Conversion()
    {
        swr_free(&m_swr);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_decoder);
        avformat_close_input(&m_input);
        av_channel_layout_uninit(&m_outLayout);
        if (m_file)
            std::fclose(m_file);
        if (!m_partPath.empty())
            std::remove(m_partPath.c_str());
    }

    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    // Null on success, else the failure text.
    const char* run(const std::string& inputPath, const std::string& outputPath)
    {
        if (m_outRate < 1 || m_outRate > MaxRate)
            return BadArguments;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet)
            return FrameAllocFailed;
        if (const char* failure = openInput(inputPath))
            return failure;
        if (const char* failure = openDecoder())
            return failure;
        // The decoder's own description of its output, as far as it knows it before the first
        // frame; a stream that says nothing yet is set up by its first frame.
        const InputFormat announced{m_decoder->sample_rate, m_decoder->sample_fmt, m_decoder->ch_layout.nb_channels};
        if (announced.rate > 0 && announced.format != AV_SAMPLE_FMT_NONE && announced.channels > 0)
            if (const char* failure = setUpResampler(announced))
                return failure;
        if (const char* failure = openOutput(outputPath))
            return failure;
        if (const char* failure = decodeAll())
            return failure;
        if (m_written == 0)
            return NoSamples;
        const bool flushed = std::fflush(m_file) == 0;
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!flushed || !closed || std::rename(m_partPath.c_str(), outputPath.c_str()) != 0)
            return OutputWriteFailed;
        m_partPath.clear();
        return nullptr;
    }

private:
    const char* openInput(const std::string& path)
    {
        LimitLibraryAllocations();
        // Only local files: the "file:" prefix keeps a name with a colon from naming a protocol,
        // and the white list keeps a playlist inside the file from reaching out to the network.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const std::string url = "file:" + path;
        const int opened = avformat_open_input(&m_input, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
            return OpenFailed;
        if (avformat_find_stream_info(m_input, nullptr) < 0)
            return StreamInfoFailed;
        for (unsigned i = 0; i < m_input->nb_streams; ++i) {
            AVStream* stream = m_input->streams[i];
            if (m_stream < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                m_stream = static_cast<int>(i);
            else
                stream->discard = AVDISCARD_ALL;
        }
        return m_stream < 0 ? NoAudioStream : nullptr;
    }

    const char* openDecoder()
    {
        const AVCodecParameters* parameters = m_input->streams[m_stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec)
            return NoDecoder;
        m_decoder = avcodec_alloc_context3(codec);
        if (m_decoder)
            m_decoder->pkt_timebase = m_input->streams[m_stream]->time_base; // for the padding trims
        if (!m_decoder || avcodec_parameters_to_context(m_decoder, parameters) < 0 ||
            avcodec_open2(m_decoder, codec, nullptr) < 0)
            return DecoderOpenFailed;
        return nullptr;
    }

    const char* setUpResampler(const InputFormat& input)
    {
        // A rate far beyond any sound card's is a damaged header; converting from it would build
        // a filter of absurd length.
        if (input.rate > MaxRate)
            return SwrInitFailed;
        if (m_swr) {
            if (input == m_in)
                return nullptr;
            if (const char* failure = drainResampler())
                return failure;
            swr_free(&m_swr);
        }
        AVChannelLayout inLayout{};
        av_channel_layout_default(&inLayout, input.channels);
        const int created = swr_alloc_set_opts2(&m_swr, &m_outLayout, m_outFormat, m_outRate, &inLayout,
                                                static_cast<AVSampleFormat>(input.format), input.rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (created < 0 || !m_swr)
            return SwrCreateFailed;
        if (swr_init(m_swr) < 0)
            return SwrInitFailed;
        m_in = input;
        return nullptr;
    }

    const char* openOutput(const std::string& path)
    {
        m_partPath = path + ".part";
        m_file = std::fopen(m_partPath.c_str(), "wb");
        if (!m_file) {
            m_partPath.clear();
            return OutputCreateFailed;
        }
        std::setvbuf(m_file, nullptr, _IOFBF, OutputBufferBytes);
        return nullptr;
    }

    // Every packet of the stream, then the decoder's and the resampler's held-back samples. A
    // packet the decoder rejects is skipped, as the command-line tool does, so one damaged frame
    // in the middle does not cut the prompt short; a read error ends the input (a truncated file
    // gives what it holds).
    const char* decodeAll()
    {
        while (av_read_frame(m_input, m_packet) >= 0) {
            const char* failure = nullptr;
            if (m_packet->stream_index == m_stream && avcodec_send_packet(m_decoder, m_packet) >= 0)
                failure = receiveFrames();
            av_packet_unref(m_packet);
            if (failure)
                return failure;
        }
        if (avcodec_send_packet(m_decoder, nullptr) >= 0)
            if (const char* failure = receiveFrames())
                return failure;
        return m_swr ? drainResampler() : nullptr;
    }

    // One packet may yield several frames: take them all.
    const char* receiveFrames()
    {
        while (avcodec_receive_frame(m_decoder, m_frame) >= 0) {
            const char* failure = convertFrame();
            av_frame_unref(m_frame);
            if (failure)
                return failure;
        }
        return nullptr;
    }

    const char* convertFrame()
    {
        if (m_frame->nb_samples <= 0)
            return nullptr;
        const InputFormat input{m_frame->sample_rate, m_frame->format, m_frame->ch_layout.nb_channels};
        if (input.rate <= 0 || input.channels <= 0 || input.format == AV_SAMPLE_FMT_NONE)
            return nullptr; // a frame that cannot be described cannot be converted either
        if (const char* failure = setUpResampler(input))
            return failure;
        return convert(const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
    }

    // Converts `count` input samples (none: drain) and appends the result to the output.
    const char* convert(const uint8_t** in, int count)
    {
        const int room = swr_get_out_samples(m_swr, count);
        if (room < 0)
            return SwrInitFailed;
        const size_t frameBytes = static_cast<size_t>(m_outChannels) * static_cast<size_t>(av_get_bytes_per_sample(m_outFormat));
        const size_t needed = (static_cast<size_t>(room) + 16) * frameBytes;
        if (m_buffer.size() < needed)
            m_buffer.resize(needed);
        const int capacity = static_cast<int>(m_buffer.size() / frameBytes);
        uint8_t* out = m_buffer.data();
        const int got = swr_convert(m_swr, &out, capacity, in, count);
        if (got < 0)
            return nullptr; // the resampler refused this block; the rest may still convert
        return append(static_cast<size_t>(got) * frameBytes);
    }

    const char* drainResampler()
    {
        for (;;) {
            const uint64_t before = m_written;
            if (const char* failure = convert(nullptr, 0))
                return failure;
            if (m_written == before)
                return nullptr;
        }
    }

    const char* append(size_t bytes)
    {
        if (bytes == 0)
            return nullptr;
        if (m_written + bytes > m_limit)
            return OutputTooLarge;
        if (std::fwrite(m_buffer.data(), 1, bytes, m_file) != bytes)
            return OutputWriteFailed;
        m_written += bytes;
        return nullptr;
    }

    const int m_outChannels;
    const AVSampleFormat m_outFormat;
    const int m_outRate;
    const uint64_t m_limit;
    AVChannelLayout m_outLayout{};
    AVFormatContext* m_input = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwrContext* m_swr = nullptr;
    InputFormat m_in;
    int m_stream = -1;
    std::FILE* m_file = nullptr;
    std::string m_partPath;
    std::vector<uint8_t> m_buffer;
    uint64_t m_written = 0;
};

} // namespace

int ConvertAudioToPcm(const std::string& input, const std::string& output, int channels, int bits, int rate,
                      std::string& message, uint64_t outputLimitBytes)
{
    Conversion conversion(channels, bits, rate, outputLimitBytes);
    const char* failure = conversion.run(input, output);
    if (!failure) {
        message.clear();
        return 0;
    }
    message = failure;
    std::fprintf(stderr, "%s\n", failure);
    return 1;
}

int ConvertAudioToPcm(const std::string& input, const std::string& output, int channels, int bits, int rate)
{
    std::string message;
    return ConvertAudioToPcm(input, output, channels, bits, rate, message);
}

} // namespace vx::batch

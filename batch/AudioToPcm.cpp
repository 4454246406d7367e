#include "batch/AudioToPcm.h"

#include "platform/AtomicFileWrite.h"
#include "platform/RegularFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <span>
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
constexpr const char* OutputNotRegular = "The output is not a regular file";
constexpr const char* OutputWriteFailed = "Error writing the output file";
constexpr const char* OutputTooLarge = "The output would exceed its size limit";
constexpr const char* InputRateRefused = "The input's sample rate is outside 1000 to 768000 Hz";
constexpr const char* NoSamples = "No audio could be decoded from the file";
constexpr const char* BadArguments = "Invalid output format";

constexpr int MaxRate = 768000;
static_assert(PcmInputRateMax == MaxRate);
// Output samples one call of the resampler may give: the input is fed in slices that fit.
constexpr int64_t ChunkSamples = 8000;
constexpr int IoBufferBytes = 32768;

// The input side of the resampler: what the decoder delivers. A stream may change it between
// frames; the resampler is then drained and set up anew.
struct InputFormat {
    int rate = 0;
    int format = AV_SAMPLE_FMT_NONE;
    int channels = 0;
    bool operator==(const InputFormat&) const = default;
};

// The library reads the input through the descriptor opened and checked here, never by name.
int ReadInput(void* opaque, uint8_t* buffer, int size)
{
    const int fd = *static_cast<const int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        return n == 0 ? AVERROR_EOF : static_cast<int>(n);
    }
}

int64_t SeekInput(void* opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<const int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// The atomic write's failure in the conversion's words: a node that is no file, a file that
// could not be made, or bytes that could not be written.
const char* WriteFailure(const vx::platform::AtomicWriteResult& result)
{
    switch (result.error) {
    case EISDIR:
    case EINVAL:
        return OutputNotRegular;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
        return OutputWriteFailed;
    default:
        return OutputCreateFailed;
    }
}

class Conversion final {
public:
    Conversion(int channels, int bits, int rate, uint64_t limit)
        : m_outChannels(channels == 1 ? 1 : 2)
        , m_outFormat(bits == 32 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16)
        , m_outRate(rate)
        , m_frameBytes(static_cast<size_t>(m_outChannels) * static_cast<size_t>(av_get_bytes_per_sample(m_outFormat)))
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
        avformat_close_input(&m_input); // leaves the custom reader alone
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
        if (m_fd >= 0)
            ::close(m_fd);
        av_channel_layout_uninit(&m_outLayout);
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
        if (const char* failure = decodeAll())
            return failure;
        if (m_output.empty())
            return NoSamples;
        const vx::platform::AtomicWriteResult written =
            vx::platform::AtomicFileWrite(outputPath, std::span<const uint8_t>(m_output));
        return written.ok() ? nullptr : WriteFailure(written);
    }

private:
    const char* openInput(const std::string& path)
    {
        LimitLibraryAllocations();
        m_fd = vx::platform::OpenRegularFileForReading(path);
        if (m_fd < 0)
            return OpenFailed;
        auto* buffer = static_cast<uint8_t*>(av_malloc(IoBufferBytes));
        if (buffer)
            m_io = avio_alloc_context(buffer, IoBufferBytes, 0, &m_fd, ReadInput, nullptr, SeekInput);
        if (!m_io) {
            av_free(buffer);
            return OpenFailed;
        }
        m_input = avformat_alloc_context();
        if (!m_input)
            return OpenFailed;
        m_input->pb = m_io;
        m_input->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Only local files: the "file:" prefix keeps a name with a colon from naming a protocol
        // (the name still helps to guess the format), and the white list keeps a playlist
        // inside the file from reaching out to the network.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const std::string url = "file:" + path;
        const int opened = avformat_open_input(&m_input, url.c_str(), nullptr, &options); // frees m_input on failure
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
        // A rate below any real recording's turns each sample into thousands; one far beyond
        // any sound card's builds a filter of absurd length. Both are damaged or hostile headers.
        if (input.rate < PcmInputRateMin || input.rate > PcmInputRateMax)
            return InputRateRefused;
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

    // The frame goes to the resampler in slices whose output fits one chunk, so the buffer
    // stays the same size whatever the ratio of the rates.
    const char* convertFrame()
    {
        if (m_frame->nb_samples <= 0)
            return nullptr;
        const InputFormat input{m_frame->sample_rate, m_frame->format, m_frame->ch_layout.nb_channels};
        if (input.rate <= 0 || input.channels <= 0 || input.format == AV_SAMPLE_FMT_NONE)
            return nullptr; // a frame that cannot be described cannot be converted either
        if (const char* failure = setUpResampler(input))
            return failure;
        const auto format = static_cast<AVSampleFormat>(input.format);
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        const size_t planes = planar ? static_cast<size_t>(input.channels) : 1;
        const size_t step = static_cast<size_t>(av_get_bytes_per_sample(format)) *
                            (planar ? 1 : static_cast<size_t>(input.channels));
        const int slice = static_cast<int>(
            std::clamp<int64_t>(ChunkSamples * input.rate / m_outRate, 1, m_frame->nb_samples));
        std::vector<const uint8_t*> in(planes);
        for (int done = 0; done < m_frame->nb_samples; done += slice) {
            for (size_t plane = 0; plane < planes; ++plane)
                in[plane] = m_frame->extended_data[plane] + static_cast<size_t>(done) * step;
            if (const char* failure = convert(in.data(), std::min(slice, m_frame->nb_samples - done)))
                return failure;
        }
        return nullptr;
    }

    // Converts `count` input samples (none: drain) and appends the result to the output.
    const char* convert(const uint8_t** in, int count)
    {
        const int room = swr_get_out_samples(m_swr, count);
        if (room < 0)
            return SwrInitFailed;
        const size_t needed = (static_cast<size_t>(room) + 16) * m_frameBytes;
        if (m_buffer.size() < needed)
            m_buffer.resize(needed);
        const int capacity = static_cast<int>(m_buffer.size() / m_frameBytes);
        uint8_t* out = m_buffer.data();
        const int got = swr_convert(m_swr, &out, capacity, in, count);
        if (got < 0)
            return nullptr; // the resampler refused this block; the rest may still convert
        return append(static_cast<size_t>(got) * m_frameBytes);
    }

    const char* drainResampler()
    {
        for (;;) {
            const size_t before = m_output.size();
            if (const char* failure = convert(nullptr, 0))
                return failure;
            if (m_output.size() == before)
                return nullptr;
        }
    }

    // Stops as soon as the output would pass the limit: nothing beyond it is ever held.
    const char* append(size_t bytes)
    {
        if (bytes == 0)
            return nullptr;
        if (m_output.size() + bytes > m_limit)
            return OutputTooLarge;
        m_output.insert(m_output.end(), m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(bytes));
        return nullptr;
    }

    const int m_outChannels;
    const AVSampleFormat m_outFormat;
    const int m_outRate;
    const size_t m_frameBytes;
    const uint64_t m_limit;
    AVChannelLayout m_outLayout{};
    int m_fd = -1;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_input = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwrContext* m_swr = nullptr;
    InputFormat m_in;
    int m_stream = -1;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_output;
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

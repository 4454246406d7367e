// The audio conversion of the uploads and its command-line tool, on files made on the spot:
// the cameras' format and the other formats, the samples held back by the resampler, inputs
// that are no MP3 at all, and the failures with their messages.
#include "batch/AudioToPcm.h"
#include "support/RunCommand.h"
#include "support/TestMedia.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <ostream>
#include <vector>

namespace vx::batch {
namespace {

using vx::test::TestMediaSpec;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> Samples16(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

// Relative power of one frequency (Goertzel), per sample.
double TonePower(const std::vector<int16_t>& samples, double frequency, int rate)
{
    const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0, s2 = 0;
    for (int16_t sample : samples) {
        const double s0 = sample / 32768.0 + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / (static_cast<double>(samples.size()) * samples.size());
}

class AudioToPcmTest : public ::testing::Test {
protected:
    fs::path dir() const { return fs::path(m_dir.path().toStdString()); }

    fs::path make(const std::string& name, const TestMediaSpec& spec)
    {
        const fs::path path = dir() / name;
        std::string error;
        EXPECT_TRUE(vx::test::WriteTestMedia(path, spec, error)) << name << ": " << error;
        return path;
    }

    fs::path makeBytes(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Runs the conversion and returns its result, with what it printed on standard error.
    int convert(const fs::path& in, const fs::path& out, std::string& printed, int channels = 1, int bits = 16,
                int rate = 8000, uint64_t limit = PcmOutputLimitBytes)
    {
        std::string message;
        ::testing::internal::CaptureStderr();
        const int result = ConvertAudioToPcm(in, out, channels, bits, rate, message, limit);
        printed = ::testing::internal::GetCapturedStderr();
        if (result != 0)
            EXPECT_NE(printed.find(message), std::string::npos) << "the message is on standard error";
        else
            EXPECT_TRUE(message.empty());
        m_message = message;
        return result;
    }

    std::string m_message;

private:
    QTemporaryDir m_dir;
};

// One second of 44.1 kHz stereo MP3 in the cameras' format: 8000 mono 16-bit samples. The
// decoder removes the encoder's padding and the resampler's held-back samples are drained, so
// the count comes out exact; the two tones (440 Hz left, 880 Hz right) are both in the mix.
TEST_F(AudioToPcmTest, OneSecondOfStereoMp3BecomesSixteenThousandBytesOfMonoPcm)
{
    const fs::path mp3 = make("prompt.mp3", {});
    const fs::path pcm = dir() / "prompt.pcm";
    std::string printed;
    ASSERT_EQ(convert(mp3, pcm, printed), 0) << printed;
    const std::vector<uint8_t> bytes = ReadAll(pcm);
    EXPECT_EQ(bytes.size(), 16000u);
    const std::vector<int16_t> samples = Samples16(bytes);
    const double tone440 = TonePower(samples, 440, 8000);
    const double tone880 = TonePower(samples, 880, 8000);
    const double off = TonePower(samples, 1500, 8000);
    EXPECT_GT(tone440, 100 * off);
    EXPECT_GT(tone880, 100 * off);
    EXPECT_FALSE(fs::exists(pcm.string() + ".part"));
}

struct FormatCase {
    const char* name;
    TestMediaSpec input;
    int channels, bits, rate;
    size_t bytes;     // expected output size
    size_t tolerance; // bytes either way (the frame grid of a container)
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class AudioToPcmFormatTest : public AudioToPcmTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioToPcmFormatTest, ConvertsToTheAskedFormat)
{
    const FormatCase& c = GetParam();
    const fs::path in = make(std::string(c.name) + ".mp3", c.input);
    const fs::path out = dir() / (std::string(c.name) + ".pcm");
    std::string printed;
    ASSERT_EQ(convert(in, out, printed, c.channels, c.bits, c.rate), 0) << printed;
    const size_t size = fs::file_size(out);
    EXPECT_GE(size + c.tolerance, c.bytes) << size;
    EXPECT_LE(size, c.bytes + c.tolerance) << size;
    const size_t frame = (c.channels == 1 ? 1u : 2u) * (c.bits == 32 ? 4u : 2u);
    EXPECT_EQ(size % frame, 0u) << "whole sample frames";
}

TestMediaSpec Wav(int rate, int channels)
{
    TestMediaSpec spec;
    spec.container = "wav";
    spec.audioCodec = "pcm_s16le";
    spec.rate = rate;
    spec.channels = channels;
    return spec;
}

TestMediaSpec Mp3(double seconds, int rate, int channels, size_t comment = 0)
{
    TestMediaSpec spec;
    spec.seconds = seconds;
    spec.rate = rate;
    spec.channels = channels;
    spec.commentBytes = comment;
    return spec;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioToPcmFormatTest,
    ::testing::Values(
        FormatCase{"stereo_out", Mp3(1, 44100, 2), 2, 16, 8000, 32000, 0},
        FormatCase{"bits32_out", Mp3(1, 44100, 2), 1, 32, 8000, 32000, 0},
        FormatCase{"rate16k_out", Mp3(1, 44100, 2), 1, 16, 16000, 32000, 0},
        FormatCase{"other_channels_means_stereo", Mp3(1, 44100, 2), 6, 16, 8000, 32000, 0},
        FormatCase{"mono_48k_in", Mp3(2, 48000, 1), 1, 16, 8000, 32000, 0},
        FormatCase{"huge_id3_tag", Mp3(1, 44100, 2, 4 << 20), 1, 16, 8000, 16000, 0},
        FormatCase{"six_channel_wav_named_mp3", Wav(48000, 6), 1, 16, 8000, 16000, 0},
        FormatCase{"wav_96k_named_mp3", Wav(96000, 2), 1, 16, 8000, 16000, 0}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST_F(AudioToPcmTest, ChinesePathWithBlanks)
{
    const fs::path mp3 = make("语音 提示 1.mp3", {});
    const fs::path pcm = dir() / "语音 提示 1.pcm";
    std::string printed;
    ASSERT_EQ(convert(mp3, pcm, printed), 0) << printed;
    EXPECT_EQ(fs::file_size(pcm), 16000u);
}

TEST_F(AudioToPcmTest, TruncatedMp3GivesWhatItHolds)
{
    const fs::path whole = make("whole.mp3", Mp3(2, 44100, 2));
    std::vector<uint8_t> bytes = ReadAll(whole);
    bytes.resize(bytes.size() / 2);
    const fs::path half = makeBytes("half.mp3", std::string(bytes.begin(), bytes.end()));
    const fs::path pcm = dir() / "half.pcm";
    std::string printed;
    ASSERT_EQ(convert(half, pcm, printed), 0) << printed;
    EXPECT_GT(fs::file_size(pcm), 12000u);
    EXPECT_LT(fs::file_size(pcm), 20000u);
}

struct FailureCase {
    const char* name;
    const char* message;
};

// Inputs that hold no audio: each fails with its message and leaves no output behind.
TEST_F(AudioToPcmTest, InputsWithoutAudioFailWithTheirMessage)
{
    TestMediaSpec video;
    video.container = "avi";
    video.audioCodec = nullptr;
    video.video = true;
    const TestMediaSpec silent = Mp3(0, 44100, 2);
    TestMediaSpec zeroWav = Wav(8000, 1);
    zeroWav.seconds = 0;
    const std::vector<std::pair<fs::path, FailureCase>> cases = {
        {dir() / "missing.mp3", {"missing", "Error opening the file"}},
        {makeBytes("empty.mp3", ""), {"empty", "Error opening the file"}},
        {makeBytes("text.mp3", std::string(300, 'x') + "\nnot a sound at all\n"), {"text", "Error opening the file"}},
        {make("video.mp3", video), {"video", "Could not find any audio stream in the file"}},
        {make("zero.mp3", silent), {"zero seconds", "Error opening the file"}},
        {make("zero_wav.mp3", zeroWav), {"zero-second wav", "No audio could be decoded from the file"}},
    };
    for (const auto& [path, c] : cases) {
        const fs::path out = dir() / (std::string(c.name) + ".pcm");
        std::string printed;
        EXPECT_EQ(convert(path, out, printed), 1) << c.name;
        // FFmpeg's own warnings may come first; ours is the last line.
        EXPECT_TRUE(printed.ends_with(std::string(c.message) + "\n")) << c.name << ": " << printed;
        EXPECT_FALSE(fs::exists(out)) << c.name;
        EXPECT_FALSE(fs::exists(out.string() + ".part")) << c.name;
    }
}

// A file's headers can claim any size: a small WAV whose metadata entry claims 768 MB made the
// library allocate (and clear) all of it before finding the file short. The conversion refuses
// such an allocation, so the claim costs no memory.
TEST_F(AudioToPcmTest, AHeaderClaimingHugeMetadataTakesNoMemory)
{
    const auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const auto le16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    const uint32_t claimed = 768u << 20;
    const std::string fmt = "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    const std::string list = "LIST" + le32(0x7FFFFF00) + "INFO" + "ISFT" + le32(claimed) + "Lavf";
    const std::string wav = "RIFF" + le32(0x7FFFFFF0) + "WAVE" + fmt + list;
    const fs::path path = makeBytes("claims.mp3", wav);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string printed;
    convert(path, dir() / "claims.pcm", printed);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const long grewMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
    EXPECT_LT(grewMiB, 128) << "peak memory grew by " << grewMiB << " MiB for a file of " << wav.size() << " bytes";
    EXPECT_FALSE(fs::exists(dir() / "claims.pcm.part"));
}

TEST_F(AudioToPcmTest, OutputThatCannotBeWrittenOrGrowsTooLargeFails)
{
    const fs::path mp3 = make("prompt.mp3", {});
    makeBytes("plain", "a file, not a folder");
    std::string printed;
    EXPECT_EQ(convert(mp3, dir() / "plain" / "prompt.pcm", printed), 1);
    EXPECT_EQ(m_message, "Error creating the output file");

    // A failure leaves an earlier output as it was.
    const fs::path pcm = makeBytes("kept.pcm", "earlier");
    EXPECT_EQ(convert(mp3, pcm, printed, 1, 16, 8000, 4000), 1);
    EXPECT_EQ(m_message, "The output would exceed its size limit");
    EXPECT_EQ(ReadAll(pcm).size(), 7u);
    EXPECT_FALSE(fs::exists(pcm.string() + ".part"));

    EXPECT_EQ(convert(mp3, dir() / "r0.pcm", printed, 1, 16, 0), 1);
    EXPECT_EQ(m_message, "Invalid output format");
}

// pcmconv runs the same conversion: 0 with the file, 1 with the message, 2 for usage.
TEST_F(AudioToPcmTest, CommandLineTool)
{
    const fs::path mp3 = make("tool prompt.mp3", {});
    const std::string tool = VEXMUND_BINARY_DIR "/bin/pcmconv";
    auto run = [&](const std::string& arguments) { return RunCommand(tool + " " + arguments + " 2>&1"); };
    const std::string in = "'" + mp3.string() + "'";
    const std::string out = "'" + (dir() / "tool.pcm").string() + "'";

    CommandRun ok = run(in + " " + out);
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_EQ(fs::file_size(dir() / "tool.pcm"), 16000u);
    ok = run(in + " " + out + " --channels 2 --bits 32 --rate 16000");
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_EQ(fs::file_size(dir() / "tool.pcm"), 128000u);

    const CommandRun failed = run("'" + (dir() / "none.mp3").string() + "' " + out);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.ends_with("Error opening the file\n")) << failed.out;

    for (const std::string& usage : {std::string(), in, in + " " + out + " --bits 24", in + " " + out + " --rate",
                                    in + " " + out + " --rate 8k", in + " " + out + " --volume 3",
                                    in + " " + out + " " + out}) {
        const CommandRun r = run(usage);
        EXPECT_EQ(r.status, 2) << usage;
        EXPECT_NE(r.out.find("usage: pcmconv"), std::string::npos) << usage;
    }
}

// A WAV of 8-bit mono samples whose header says `rate` samples per second (any number: a
// header can claim what it likes), `samples` long, a triangle wave.
std::string RawWav(uint32_t rate, size_t samples)
{
    const auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const auto le16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    std::string data(samples, '\0');
    for (size_t i = 0; i < samples; ++i)
        data[i] = static_cast<char>(i % 64 < 32 ? 64 + 4 * (i % 32) : 192 - 4 * (i % 32));
    const std::string fmt = "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate) + le16(1) + le16(8);
    return "RIFF" + le32(static_cast<uint32_t>(4 + fmt.size() + 8 + data.size())) + "WAVE" + fmt + "data" +
           le32(static_cast<uint32_t>(data.size())) + data;
}

long PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Names planted where the conversion writes: a link under a temporary-looking name, a link as
// the output itself, a FIFO, a link to a FIFO, a folder. None is written through or replaced
// by another kind of node: the file a link names keeps its bytes, a FIFO stays a FIFO.
TEST_F(AudioToPcmTest, NamesPlantedAtTheOutputAreNeverWrittenThrough)
{
    const fs::path mp3 = make("prompt.mp3", {});
    const fs::path victim = makeBytes("victim", "precious bytes");
    struct Case {
        const char* name;
        std::function<void(const fs::path& out)> plant;
        const char* message; // nullptr: the conversion succeeds with a regular file at the output
        fs::file_type leftAtOutput;
    };
    const std::vector<Case> cases = {
        {"part link", [&](const fs::path& out) { fs::create_symlink(victim, out.string() + ".part"); }, nullptr,
         fs::file_type::regular},
        {"output link", [&](const fs::path& out) { fs::create_symlink(victim, out); }, nullptr, fs::file_type::regular},
        {"fifo", [](const fs::path& out) { ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0); },
         "The output is not a regular file", fs::file_type::fifo},
        {"link to fifo",
         [&](const fs::path& out) {
             ASSERT_EQ(::mkfifo((out.string() + ".fifo").c_str(), 0644), 0);
             fs::create_symlink(out.string() + ".fifo", out);
         },
         "The output is not a regular file", fs::file_type::symlink},
        {"folder", [](const fs::path& out) { fs::create_directory(out); }, "The output is not a regular file",
         fs::file_type::directory},
    };
    for (const Case& c : cases) {
        const fs::path out = dir() / (std::string(c.name) + ".pcm");
        c.plant(out);
        std::string printed;
        const int result = convert(mp3, out, printed);
        EXPECT_EQ(result, c.message ? 1 : 0) << c.name << ": " << printed;
        EXPECT_EQ(m_message, c.message ? c.message : "") << c.name;
        EXPECT_EQ(fs::symlink_status(out).type(), c.leftAtOutput) << c.name;
        if (!c.message) {
            EXPECT_EQ(fs::file_size(out), 16000u) << c.name;
        }
        EXPECT_EQ(ReadAll(victim).size(), std::string("precious bytes").size()) << c.name << " wrote through a link";
    }
}

// Headers that claim absurd sample rates are refused with their own message before any sample
// is made (a WAV of 8 KB claiming 1 Hz became gigabytes at 8000 Hz); the lowest and highest
// rates taken still convert. A real input whose output would pass the largest audio file a
// camera takes stops there, holding no more than that.
TEST_F(AudioToPcmTest, AbsurdRatesAreRefusedAndOutputStopsAtTheCameraLimit)
{
    const long before = PeakMiB();
    struct Case {
        const char* name;
        uint32_t rate;
        size_t samples;
        int channels, bits, outRate;
        const char* message; // nullptr: converts
        size_t bytes;        // the output's size when it converts
    };
    const Case cases[] = {
        {"one_hertz", 1, 8000, 1, 16, 8000, "The input's sample rate is outside 1000 to 768000 Hz", 0},
        {"below_range", 999, 8000, 1, 16, 8000, "The input's sample rate is outside 1000 to 768000 Hz", 0},
        {"above_range", 768001, 8000, 1, 16, 8000, "The input's sample rate is outside 1000 to 768000 Hz", 0},
        {"lowest_taken", 1000, 1000, 1, 16, 8000, nullptr, 16000},
        {"highest_taken", 768000, 76800, 1, 16, 8000, nullptr, 1600},
        // 30 s at 768 kHz, stereo, 32 bits: 184 MB, far beyond 16 MiB.
        {"past_camera_limit", 1000, 30000, 2, 32, 768000, "The output would exceed its size limit", 0},
    };
    for (const Case& c : cases) {
        const fs::path in = makeBytes(std::string(c.name) + ".mp3", RawWav(c.rate, c.samples));
        const fs::path out = dir() / (std::string(c.name) + ".pcm");
        std::string message;
        ::testing::internal::CaptureStderr();
        const int result = ConvertAudioToPcm(in, out, c.channels, c.bits, c.outRate, message);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.message ? 1 : 0) << c.name << ": " << printed;
        EXPECT_EQ(message, c.message ? c.message : "") << c.name;
        if (c.message) {
            EXPECT_FALSE(fs::exists(out)) << c.name;
        } else {
            EXPECT_NEAR(static_cast<double>(fs::file_size(out)), static_cast<double>(c.bytes), 64) << c.name;
        }
    }
    EXPECT_LT(PeakMiB() - before, 96) << "peak memory grew by " << PeakMiB() - before << " MiB";
}

// A FIFO named as the input fails at once instead of waiting for a writer (the tool is given
// a minute; a hang would end in timeout's status 124), and so does a folder.
TEST_F(AudioToPcmTest, FifoOrFolderAsInputFailsAtOnce)
{
    const fs::path fifo = dir() / "prompt.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir() / "folder.mp3");
    for (const fs::path& in : {fifo, dir() / "folder.mp3"}) {
        const CommandRun run = RunCommand("timeout 60 " VEXMUND_BINARY_DIR "/bin/pcmconv '" + in.string() + "' '" +
                                          (dir() / "out.pcm").string() + "' 2>&1");
        EXPECT_EQ(run.status, 1) << in << ": " << run.out;
        EXPECT_TRUE(run.out.ends_with("Error opening the file\n")) << run.out;
        EXPECT_FALSE(fs::exists(dir() / "out.pcm"));
    }
}

} // namespace
} // namespace vx::batch

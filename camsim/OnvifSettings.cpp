/*
 * Turns a fleet entry's stream text into OnvifSettings and derives from those settings what each
 * encoder may be set to. ParseStreamSetting records the main stream's size and rate as the
 * sensor's. OptionsFor builds the offered sizes and ranges from the sensor, and CheckEncoder holds
 * a requested encoder against those options. The codec, stream and overlay-position names sit
 * beside them, with the UTF-8 cut used for overlay texts.
 */
#include "camsim/OnvifSettings.h"

#include <algorithm>
#include <charconv>

namespace vx::camsim {
namespace {

// Picture sizes a main stream may take, largest first; those up to the sensor's are offered.
constexpr VideoSize MainSizes[] = {{3840, 2160}, {2560, 1440}, {1920, 1080}, {1280, 720}, {960, 540}};
// Sub-stream sizes are filtered by the sensor, not by the factory sub size.
constexpr VideoSize SubSizes[] = {{704, 576}, {640, 360}, {352, 288}, {320, 180}};

bool fits(VideoSize size, VideoSize within) { return size.width <= within.width && size.height <= within.height; }

// Accepts only a whole decimal number. Empty text, a sign other than '-', spaces, trailing
// characters or a value out of int range all fail.
bool number(std::string_view text, int& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Keeps the first occurrence, so the size added first stays first in the offered list.
void addSize(std::vector<VideoSize>& sizes, VideoSize size)
{
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
        sizes.push_back(size);
}

bool listed(const std::vector<std::string>& values, const std::string& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

// Anything but H265 is named H264.
const char* CodecName(VideoCodec codec) { return codec == VideoCodec::H265 ? "H265" : "H264"; }

bool ParseCodec(std::string_view text, VideoCodec& codec)
{
    if (text == "H264" || text == "h264") {
        codec = VideoCodec::H264;
        return true;
    }
    if (text == "H265" || text == "h265") {
        codec = VideoCodec::H265;
        return true;
    }
    return false;
}

const char* AudioCodecName(AudioCodec codec)
{
    switch (codec) {
    case AudioCodec::Pcmu: return "PCMU";
    case AudioCodec::Aac: return "AAC";
    case AudioCodec::None: break;
    }
    return "none";
}

bool ParseAudioCodec(std::string_view text, AudioCodec& codec)
{
    // Compares with the exact names, so PCMU, AAC and none parse but pcmu does not.
    for (AudioCodec candidate : {AudioCodec::None, AudioCodec::Pcmu, AudioCodec::Aac}) {
        if (text == AudioCodecName(candidate)) {
            codec = candidate;
            return true;
        }
    }
    return false;
}

// Any index other than MainStream is named sub.
const char* StreamName(size_t stream) { return stream == MainStream ? "main" : "sub"; }

OnvifSettings DefaultOnvifSettings()
{
    OnvifSettings settings;
    settings.encoders[MainStream] = VideoEncoderSettings{};
    VideoEncoderSettings& sub = settings.encoders[SubStream];
    // The sub stream takes the factory sub size and 512 kbps. All its other fields, frame rate
    // included, keep their defaults.
    sub.size = settings.factorySubSize;
    sub.bitrateKbps = 512;
    return settings;
}

bool ParseStreamSetting(std::string_view text, size_t stream, OnvifSettings& settings)
{
    // "CODEC WxH FPS", single spaces.
    const size_t first = text.find(' ');
    // The second space is looked for only after a first one; npos in either case rejects the text.
    const size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
    if (second == std::string_view::npos || stream >= StreamCount)
        return false;
    // For "H265 1920x1080 25", first is 4 and second is 14, so size is "1920x1080" and x is 4. A
    // doubled space leaves an empty field that fails to parse.
    const std::string_view size = text.substr(first + 1, second - first - 1);
    const size_t x = size.find('x');
    // Parsing goes into a copy, so a rejected text leaves the stream's settings untouched. Fields
    // the text does not name, such as GOP length and quality, keep their values.
    VideoEncoderSettings encoder = settings.encoders[stream];
    if (!ParseCodec(text.substr(0, first), encoder.codec) || x == std::string_view::npos ||
        !number(size.substr(0, x), encoder.size.width) || !number(size.substr(x + 1), encoder.size.height) ||
        !number(text.substr(second + 1), encoder.frameRate))
        return false;
    // Sizes from 160x90 to 7680x4320 and rates from 1 to 60 fps are accepted.
    if (encoder.size.width < 160 || encoder.size.width > 7680 || encoder.size.height < 90 ||
        encoder.size.height > 4320 || encoder.frameRate < 1 || encoder.frameRate > 60)
        return false;
    // H.265 offers only the Main profile; an H.264 stream keeps the profile it had.
    if (encoder.codec == VideoCodec::H265)
        encoder.profile = "Main";
    if (stream == MainStream) {
        // The main stream fixes the sensor, from which OptionsFor derives both streams' choices.
        // Its bit rate follows the area: 1920x1080 or more (2560x1440, say) gets 4096 kbps, while
        // 1280x720 gets 2048.
        settings.sensor = encoder.size;
        settings.maxFrameRate = encoder.frameRate;
        encoder.bitrateKbps = encoder.size.width * encoder.size.height >= 1920 * 1080 ? 4096 : 2048;
    } else {
        // A sub stream's size becomes the factory sub size, which its options always offer first.
        settings.factorySubSize = encoder.size;
    }
    settings.encoders[stream] = encoder;
    return true;
}

EncoderOptions OptionsFor(const OnvifSettings& settings, size_t stream)
{
    EncoderOptions options;
    // Both streams may run from 1 fps up to the sensor's frame rate.
    options.frameRate = {1, settings.maxFrameRate};
    if (stream == MainStream) {
        // For a 1920x1080 sensor this offers 1920x1080, 1280x720 and 960x540. The sensor's own
        // size comes first even when it is not in MainSizes.
        addSize(options.sizes, settings.sensor);
        for (VideoSize size : MainSizes)
            if (fits(size, settings.sensor))
                addSize(options.sizes, size);
        options.bitrateKbps = {256, 8192};
    } else {
        // For a 1280x720 sensor and a factory size of 640x360, this offers 640x360, 704x576,
        // 352x288 and 320x180, in that order.
        addSize(options.sizes, settings.factorySubSize);
        for (VideoSize size : SubSizes)
            if (fits(size, settings.sensor))
                addSize(options.sizes, size);
        options.bitrateKbps = {64, 2048};
    }
    return options;
}

std::string CheckEncoder(const EncoderOptions& options, const VideoEncoderSettings& encoder)
{
    // Checks run in a fixed order, and only the first problem is reported. The size must match an
    // offered one exactly.
    if (std::find(options.sizes.begin(), options.sizes.end(), encoder.size) == options.sizes.end())
        return "resolution " + std::to_string(encoder.size.width) + "x" + std::to_string(encoder.size.height) +
               " is not offered";
    if (!options.frameRate.contains(encoder.frameRate))
        return "frame rate " + std::to_string(encoder.frameRate) + " outside " + std::to_string(options.frameRate.min) +
               "-" + std::to_string(options.frameRate.max);
    if (!options.bitrateKbps.contains(encoder.bitrateKbps))
        return "bit rate " + std::to_string(encoder.bitrateKbps) + " kbps outside " +
               std::to_string(options.bitrateKbps.min) + "-" + std::to_string(options.bitrateKbps.max);
    if (!options.govLength.contains(encoder.govLength))
        return "GOP length " + std::to_string(encoder.govLength) + " outside " + std::to_string(options.govLength.min) +
               "-" + std::to_string(options.govLength.max);
    if (!options.quality.contains(encoder.quality))
        return "quality " + std::to_string(encoder.quality) + " outside " + std::to_string(options.quality.min) + "-" +
               std::to_string(options.quality.max);
    // The profile list follows the requested codec.
    const auto& profiles = encoder.codec == VideoCodec::H265 ? options.h265Profiles : options.h264Profiles;
    if (!listed(profiles, encoder.profile))
        return std::string(CodecName(encoder.codec)) + " profile " + encoder.profile + " is not offered";
    return {};
}

std::string DescribeEncoder(const VideoEncoderSettings& encoder)
{
    return std::string(CodecName(encoder.codec)) + " " + std::to_string(encoder.size.width) + "x" +
           std::to_string(encoder.size.height) + " " + std::to_string(encoder.frameRate) + "fps " +
           std::to_string(encoder.bitrateKbps) + "kbps gov" + std::to_string(encoder.govLength) + " " +
           encoder.profile + " quality" + std::to_string(encoder.quality);
}

bool IsOsdPosition(std::string_view position)
{
    return position == "UpperLeft" || position == "UpperRight" || position == "LowerLeft" || position == "LowerRight";
}

bool CutUtf8(std::string_view text, size_t characters, std::string& out)
{
    out.clear();
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the character's length: 1 below 0x80, 2 for 110xxxxx, 3 for
        // 1110xxxx, 4 for 11110xxx. Anything else, such as a stray continuation byte, is not
        // UTF-8.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // A character that runs past the end of the text fails.
        if (length == 0 || at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        // Scanning goes on past the limit so the whole text is checked, but only the first
        // `characters` characters are copied. With a limit of 2, the text abc yields ab.
        if (count < characters)
            out.append(text.substr(at, length));
        ++count;
        at += length;
    }
    return true;
}

} // namespace vx::camsim

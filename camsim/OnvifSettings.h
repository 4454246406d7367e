#pragma once
// What a camera's ONVIF face keeps beside the SDK's settings: the two video encoders (main and
// sub stream), the text overlays, the NTP servers and the time zone as last set. Kept in the
// camera's state (CameraSpec), so a factory restore resets it like everything else. The rules
// of what an encoder may be set to live here too, next to the options the camera announces.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx::camsim {

enum class VideoCodec { H264, H265 };

const char* CodecName(VideoCodec codec); // "H264", "H265"
bool ParseCodec(std::string_view text, VideoCodec& codec);

// The sound a camera's RTSP streams carry (fleet key audio): G.711 mu-law, AAC, or none.
enum class AudioCodec { None, Pcmu, Aac };
const char* AudioCodecName(AudioCodec codec); // "none", "PCMU", "AAC"
bool ParseAudioCodec(std::string_view text, AudioCodec& codec);

struct VideoSize {
    int width = 0;
    int height = 0;
    bool operator==(const VideoSize&) const = default;
};

struct VideoEncoderSettings {
    VideoCodec codec = VideoCodec::H264;
    VideoSize size{1280, 720};
    int frameRate = 25;
    int bitrateKbps = 2048;
    int govLength = 50;
    std::string profile = "Main"; // H264: Baseline, Main, High; H265: Main
    int quality = 3;
    bool operator==(const VideoEncoderSettings&) const = default;
};

// The streams of a camera: a profile each, in this order (the main stream is the first profile).
enum StreamIndex : size_t { MainStream = 0, SubStream = 1, StreamCount = 2 };
const char* StreamName(size_t stream); // "main", "sub"

// One text overlay. The title's text is the camera's title (CameraSpec::title), shared with
// the SDK's overlay settings; the others keep their text here.
struct OsdText {
    std::string token;
    std::string textType = "Plain"; // Plain or DateAndTime
    std::string position = "UpperLeft";
    std::string text; // UTF-8, at most OsdMaxCharacters characters
    bool operator==(const OsdText&) const = default;
};

inline constexpr const char* TitleOsdToken = "OSD_Title";
inline constexpr const char* ClockOsdToken = "OSD_DateTime";
// The longest overlay text, in characters: a longer one is stored cut to this.
inline constexpr size_t OsdMaxCharacters = 32;
// Title, clock and this many created text overlays.
inline constexpr size_t MaxCreatedOsds = 2;

struct NtpSettings {
    bool fromDhcp = false;
    std::vector<std::string> servers; // IPv4 addresses or DNS names
    bool operator==(const NtpSettings&) const = default;
};
inline constexpr size_t MaxNtpServers = 4;

struct OnvifSettings {
    // The sensor's largest picture and frame rate: the options are derived from them, so a
    // smaller setting does not shrink what may be chosen next.
    VideoSize sensor{1280, 720};
    int maxFrameRate = 25;
    VideoSize factorySubSize{640, 360};
    std::array<VideoEncoderSettings, StreamCount> encoders{};
    AudioCodec audio = AudioCodec::Pcmu; // the microphone's encoding, on both streams
    std::string titlePosition = "UpperLeft";
    std::string clockPosition = "UpperRight";
    std::vector<OsdText> createdOsds;
    int nextOsdNumber = 1;
    NtpSettings ntp;
    std::string timeZone; // the TZ text of the last SetSystemDateAndTime; empty: never set
    bool operator==(const OnvifSettings&) const = default;
};

// The settings of a camera whose fleet entry names no streams: H.264 main 1280x720 25 fps
// 2048 kbps, sub 640x360 512 kbps.
OnvifSettings DefaultOnvifSettings();
// Parses a fleet key main-stream or sub-stream, "CODEC WxH FPS" ("H265 1920x1080 25"), into the
// stream's settings; the main stream's size and rate are the sensor's.
bool ParseStreamSetting(std::string_view text, size_t stream, OnvifSettings& settings);

struct IntRange {
    int min = 0;
    int max = 0;
    bool contains(int value) const { return value >= min && value <= max; }
};

// What an encoder of this stream may be set to.
struct EncoderOptions {
    std::vector<VideoSize> sizes;
    IntRange frameRate;
    IntRange bitrateKbps;
    IntRange govLength{1, 250};
    IntRange quality{1, 5};
    std::vector<std::string> h264Profiles{"Baseline", "Main", "High"};
    std::vector<std::string> h265Profiles{"Main"};
};

EncoderOptions OptionsFor(const OnvifSettings& settings, size_t stream);
// Empty when the settings lie within the options, else what is wrong with them.
std::string CheckEncoder(const EncoderOptions& options, const VideoEncoderSettings& encoder);
// "H264 1280x720 25fps 2048kbps gov50 Main quality3" (the control channel's state).
std::string DescribeEncoder(const VideoEncoderSettings& encoder);

bool IsOsdPosition(std::string_view position); // UpperLeft, UpperRight, LowerLeft, LowerRight
// At most `characters` UTF-8 characters of the text; false when the text is not UTF-8.
bool CutUtf8(std::string_view text, size_t characters, std::string& out);

} // namespace vx::camsim

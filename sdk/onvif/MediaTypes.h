#pragma once
// What the media calls read and write, in plain structs shared by Media (ver10) and Media2
// (ver20): each reader fills the same struct from its own service's vocabulary.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::onvif {

enum class MediaVersion { Media1, Media2 };

enum class VideoEncoding { Jpeg, Mpeg4, H264, H265, Other };
VideoEncoding ParseVideoEncoding(std::string_view text); // "H264", "H265", "JPEG", "MPEG4"
const char* VideoEncodingName(VideoEncoding encoding);

struct VideoResolution {
    int width = 0;
    int height = 0;
    bool operator==(const VideoResolution&) const = default;
};

struct IntRange {
    int min = 0;
    int max = 0;
    bool contains(int value) const { return value >= min && value <= max; }
    bool operator==(const IntRange&) const = default;
};

// tt:VideoEncoderConfiguration (Media) or tt:VideoEncoder2Configuration (Media2).
struct VideoEncoderConfig {
    std::string token;
    std::string name;
    int useCount = 0;
    VideoEncoding encoding = VideoEncoding::Other;
    std::string encodingName; // as the device wrote it
    VideoResolution resolution;
    int quality = 0;          // whole numbers (a device's 3.0 reads 3)
    int frameRateLimit = 0;
    int encodingInterval = 1; // Media only
    int bitrateKbps = 0;      // BitrateLimit
    int govLength = 0;
    std::string profile;      // H264Profile (Media) or the Profile attribute (Media2)
    bool operator==(const VideoEncoderConfig&) const = default;
};

struct MediaProfile {
    std::string token;
    std::string name;
    bool fixed = false;
    std::string videoSourceConfigToken;
    std::string videoSourceToken;
    // Missing when the profile has no encoder, or (Media) one Media cannot describe (H.265).
    std::optional<VideoEncoderConfig> videoEncoder;
};

// The values an encoder may take for one encoding.
struct VideoEncoderOptions {
    VideoEncoding encoding = VideoEncoding::Other;
    std::vector<VideoResolution> resolutions;
    IntRange quality;
    IntRange frameRate;
    IntRange govLength;
    IntRange bitrateKbps; // {0, 0} when the device gives none
    std::vector<std::string> profiles;
};

// A text overlay (tt:OSDConfiguration).
struct OsdConfig {
    std::string token;
    std::string videoSourceConfigToken;
    std::string type = "Text";        // Text or Image
    std::string position = "UpperLeft"; // Position/Type
    std::string textType = "Plain";   // TextString/Type: Plain, Date, Time, DateAndTime
    std::string plainText;
    bool operator==(const OsdConfig&) const = default;
};

struct OsdOptions {
    int maxTotal = 0;
    int maxPlainText = 0;
    int maxDateAndTime = 0;
    std::vector<std::string> types;     // Text, Image
    std::vector<std::string> positions; // UpperLeft, ...
    std::vector<std::string> textTypes; // Plain, DateAndTime, ...
    // The longest text the device announces (its own extension); 0 when it tells none.
    int maxTextLength = 0;
};

// The streams the tool plays: main is the first profile, sub the one of smallest resolution.
struct StreamProfiles {
    std::string mainToken;
    std::string subToken; // the main profile's when there is only one
};
StreamProfiles PickStreamProfiles(const std::vector<MediaProfile>& profiles);

} // namespace vx::onvif

/*
 * Translates the editor's section settings into ONVIF values without talking to a camera: which
 * reply flags ONVIF carries, which attributes it leaves out, and how one Encode stream becomes a
 * VideoEncoderConfig. EncoderTarget starts from the camera's current configuration and picks the
 * options entry for the wanted encoding. It then fits the resolution through ResolutionOfName and
 * NearestResolution, and the frame rate, bit rate and GOP through Clamp, and checks the profile
 * against the listed ones. EncoderDifference later names the first field that the read-back
 * changed. PosixTimeZone builds the clock's POSIX TZ text from PosixOffset and PosixRule.
 */
#include "config/OnvifSectionMap.h"

#include "config/SectionDocuments.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace vx::config {

using vx::onvif::VideoEncoderConfig;
using vx::onvif::VideoEncoderOptions;
using vx::onvif::VideoEncoding;
using vx::onvif::VideoResolution;

namespace {

// A name of the Encode page's resolution lists with its pixel size; ResolutionOfName searches
// these before it tries the "WIDTHXHEIGHT" form.
struct NamedResolution {
    const char* name;
    VideoResolution size;
};
// The named entries of the Encode page's lists; the others are written "WIDTHXHEIGHT".
constexpr NamedResolution kNamed[] = {
    {"1080P", {1920, 1080}}, {"960P", {1280, 960}}, {"720P", {1280, 720}}, {"D1", {704, 576}},
    {"VGA", {640, 480}},     {"448P", {800, 448}},  {"CIF", {352, 288}},   {"QVGA", {320, 240}},
};

// Keeps an ONVIF integer range's bounds: a value above max becomes max, below min becomes min, so
// with {1, 30} a 60 becomes 30.
int Clamp(int value, const vx::onvif::IntRange& range)
{
    // A range the camera did not give ({0, 0}) leaves the value as asked.
    if (range.max <= 0 || range.max < range.min)
        return value;
    return std::clamp(value, range.min, range.max);
}

// Returns the first options entry for the encoding, or null; the pointer refers into `options` and
// lives only as long as that vector.
const VideoEncoderOptions* OptionsFor(const std::vector<VideoEncoderOptions>& options, VideoEncoding encoding)
{
    for (const VideoEncoderOptions& entry : options)
        if (entry.encoding == encoding)
            return &entry;
    return nullptr;
}

// "UTC-8", "UTC+3:30": POSIX counts west of UTC as positive.
std::string PosixOffset(int eastMinutes)
{
    // The sign is flipped because POSIX writes the offset as west of UTC: 480 east minutes
    // (GMT+08:00) gives west -480 and the text "-8".
    const int west = -eastMinutes;
    const int magnitude = std::abs(west);
    std::string text = std::string(west < 0 ? "-" : "") + std::to_string(magnitude / 60);
    // Minutes are written only when the offset is not whole hours: -210 east gives west 210, "3"
    // then ":30", so "3:30".
    if (magnitude % 60 != 0) {
        char minutes[8];
        std::snprintf(minutes, sizeof minutes, ":%02d", magnitude % 60);
        text += minutes;
    }
    return text;
}

// A daylight-saving switch as a POSIX rule: month 1-12, week 1-5 (5 the last), weekday 0-6
// (Sunday first), the local time of the switch.
std::string PosixRule(const vx::settings::DstRule& rule)
{
    // Month and week are stored 0-based and written 1-based, every field clamped first; month 2,
    // week 1, weekday 0 at 02:00:00 gives "M3.2.0/02:00:00".
    char text[64];
    std::snprintf(text, sizeof text, "M%d.%d.%d/%02d:%02d:%02d", std::clamp(rule.month, 0, 11) + 1,
                  std::clamp(rule.week, 0, 4) + 1, std::clamp(rule.weekday, 0, 6), std::clamp(rule.hour, 0, 23),
                  std::clamp(rule.minute, 0, 59), std::clamp(rule.second, 0, 59));
    return text;
}

} // namespace

// Exactly these four flags are carried; ConfigureDevice reports every other ticked flag as not
// supported without any request.
bool OnvifCarries(ReplyFlag flag)
{
    return flag == ReplyFlag::TimeAndTitle || flag == ReplyFlag::VideoEncoding || flag == ReplyFlag::Account ||
           flag == ReplyFlag::Clock;
}

std::vector<std::string> OnvifUncarriedAttributes(const vx::settings::ConfigSettings& block, ReplyFlag flag)
{
    switch (flag) {
    case ReplyFlag::TimeAndTitle: {
        // An overlay has a text and a corner; the time overlay's look and the overlay switch
        // have no ONVIF counterpart.
        std::vector<std::string> uncarried = {"Overlay.Enable", "Overlay.Transparency", "Overlay.TimeOverlay.PosX",
                                              "Overlay.TimeOverlay.PosY", "Overlay.TimeOverlay.Format",
                                              "Overlay.TimeOverlay.WeekDisplayEn"};
        // Only the title corner depends on the block: an index outside 1..4 has no ONVIF corner,
        // so both title coordinates are listed.
        if (!OsdPositionOf(block.overlay.titlePosition)) {
            uncarried.push_back("Overlay.TitleOverlay.PosX");
            uncarried.push_back("Overlay.TitleOverlay.PosY");
        }
        return uncarried;
    }
    case ReplyFlag::VideoEncoding: {
        std::vector<std::string> uncarried = {"Encode.EncodeConfig.BitRateControl", "Encode.AdvanceEncodeConfig.WDRMode",
                                              "Encode.AdvanceEncodeConfig.WDRStartTime",
                                              "Encode.AdvanceEncodeConfig.WDREndTime",
                                              "Encode.AdvanceEncodeConfig.DisablePrivateData"};
        // H.265+ is sent as H.265: the "plus" has no ONVIF counterpart.
        if (block.encode.H265plus != 0)
            uncarried.push_back("Encode.AdvanceEncodeConfig.H265plus");
        if (block.encode.H265subplus != 0)
            uncarried.push_back("Encode.AdvanceEncodeConfig.H265subplus");
        return uncarried;
    }
    case ReplyFlag::Clock: {
        // ONVIF's NTP entry has no port and no refresh interval; the clock stays manual (the
        // cameras' DateTimeType NTP needs a server they reach, which a lab has not).
        std::vector<std::string> uncarried = {"TimeConfig.NTPConfig.ServerPort", "TimeConfig.NTPConfig.RefreshInterval"};
        // TimeMode is listed unless it is 1; both inserts go to the front, so a block failing both
        // checks yields TimeZone, TimeMode, ServerPort, RefreshInterval in that order.
        if (block.clock.timeMode != 1)
            uncarried.insert(uncarried.begin(), "TimeConfig.TimeMode");
        if (!PosixTimeZone(block.clock))
            uncarried.insert(uncarried.begin(), "TimeConfig.TimeZone");
        return uncarried;
    }
    case ReplyFlag::Account:
        return {};
    default:
        return {};
    }
}

std::optional<std::string> OsdPositionOf(int positionIndex)
{
    static constexpr const char* Corners[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
    // Indices 1..4 map in order onto Corners, so 3 gives "LowerLeft".
    if (positionIndex < 1 || positionIndex > 4)
        return std::nullopt;
    return Corners[positionIndex - 1];
}

std::optional<VideoResolution> ResolutionOfName(std::string_view name)
{
    for (const NamedResolution& named : kNamed)
        if (name == named.name)
            return named.size;
    // Only an upper-case 'X' separates the parts, so "2560x1440" is not read as a size.
    const size_t x = name.find('X');
    if (x == std::string_view::npos)
        return std::nullopt;
    VideoResolution size;
    const auto [widthEnd, widthError] = std::from_chars(name.data(), name.data() + x, size.width);
    const auto [heightEnd, heightError] = std::from_chars(name.data() + x + 1, name.data() + name.size(), size.height);
    // Both numbers must fill their whole part and be positive: "2560X1440" gives 2560×1440, while
    // "X1440", "25a0X1440" and "-5X10" give none.
    if (widthError != std::errc() || heightError != std::errc() || widthEnd != name.data() + x ||
        heightEnd != name.data() + name.size() || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    return size;
}

VideoResolution NearestResolution(const VideoResolution& wanted, const std::vector<VideoResolution>& offered)
{
    // With no offered list, for example a camera without an options entry, the wanted size is sent
    // unchanged.
    if (offered.empty())
        return wanted;
    // The distance is a pair, so area difference decides first and the width-plus-height
    // difference breaks ties; min_element keeps the first of equal entries.
    const auto distance = [&](const VideoResolution& r) {
        const long long area = static_cast<long long>(r.width) * r.height -
                               static_cast<long long>(wanted.width) * wanted.height;
        return std::pair{std::llabs(area), std::abs(r.width - wanted.width) + std::abs(r.height - wanted.height)};
    };
    // Example: for 1280×720 (921600 pixels) among 1920×1080, 1280×960 and 704×576, the area
    // differences are 1152000, 307200 and 516096, so 1280×960 wins.
    return *std::min_element(offered.begin(), offered.end(),
                             [&](const VideoResolution& a, const VideoResolution& b) { return distance(a) < distance(b); });
}

EncodeStream MainStreamOf(const vx::settings::EncodeSettings& e)
{
    return {e.mainFormat, e.mainResolution, e.mainInitquant, e.mainBitRate, e.mainFrameRate, true};
}

EncodeStream SubStreamOf(const vx::settings::EncodeSettings& e)
{
    return {e.subFormat, e.subResolution, e.subInitquant, e.subBitRate, e.subFrameRate, false};
}

VideoEncoderConfig EncoderTarget(const EncodeStream& stream, int baseProfile, const VideoEncoderConfig& current,
                                 const std::vector<VideoEncoderOptions>& options, std::vector<std::string>& uncarried)
{
    VideoEncoderConfig target = current;
    // Format 0 asks H.264 and any other format H.265, so H.265+ (2) is sent as H.265.
    const VideoEncoding wanted = stream.format == 0 ? VideoEncoding::H264 : VideoEncoding::H265;
    const VideoEncoderOptions* offered = OptionsFor(options, wanted);
    if (offered) {
        target.encoding = wanted;
        target.encodingName = vx::onvif::VideoEncodingName(wanted);
    } else {
        uncarried.push_back("Encode.EncodeConfig.EncodeFormat");
        // Without the wanted encoding, the camera's current encoding stays and its options bound
        // the other fields.
        offered = OptionsFor(options, current.encoding);
    }
    static const VideoEncoderOptions none;
    // When not even the current encoding has an options entry, the ranges and lists come from a
    // default-constructed options value.
    const VideoEncoderOptions& range = offered ? *offered : none;

    const char* name = stream.main ? MainResolutionName(stream.resolution) : SubResolutionName(stream.resolution);
    // A resolution name that cannot be parsed leaves the camera's current resolution in place.
    if (const std::optional<VideoResolution> size = ResolutionOfName(name))
        target.resolution = NearestResolution(*size, range.resolutions);
    // The page's frame-rate list starts at 1 frame per second; the wrap matches the document's.
    target.frameRateLimit = Clamp(static_cast<int>(static_cast<unsigned>(stream.frameRate) + 1u), range.frameRate);
    target.bitrateKbps = Clamp(stream.bitRateKbps, range.bitrateKbps);
    target.govLength = Clamp(stream.gop, range.govLength);

    // "BaseProfile" on asks H.264's Baseline profile, off its Main one; H.265 has Main.
    const std::string profile = target.encoding == VideoEncoding::H264 && baseProfile == 1 ? "Baseline" : "Main";
    // An empty profile list from the camera counts as accepting any profile.
    if (range.profiles.empty() || std::find(range.profiles.begin(), range.profiles.end(), profile) != range.profiles.end())
        target.profile = profile;
    else
        uncarried.push_back("Encode.AdvanceEncodeConfig.EncodeProfile");
    return target;
}

std::string EncoderDifference(const VideoEncoderConfig& sent, const VideoEncoderConfig& back)
{
    // Fields are compared in this order and the first difference is returned, so one reply names
    // one attribute even when several fields changed.
    if (sent.encoding != back.encoding)
        return "Encode.EncodeConfig.EncodeFormat";
    if (sent.resolution != back.resolution)
        return "Encode.EncodeConfig.Resolution";
    if (sent.frameRateLimit != back.frameRateLimit)
        return "Encode.EncodeConfig.FrameRate";
    if (sent.bitrateKbps != back.bitrateKbps)
        return "Encode.EncodeConfig.BitRate";
    // The GOP field is reported under the "Initquant" name that the Encode section gives it.
    if (sent.govLength != back.govLength)
        return "Encode.EncodeConfig.Initquant";
    // The profile is compared only when a profile was sent.
    if (!sent.profile.empty() && sent.profile != back.profile)
        return "Encode.AdvanceEncodeConfig.EncodeProfile";
    return {};
}

int TimeZoneEastMinutes(int index)
{
    // Index 12 is UTC, index 20 is 480 minutes east, and index 0 is -720.
    return (index - 12) * 60;
}

std::optional<std::string> PosixTimeZone(const vx::settings::ClockSettings& clock)
{
    // -12..+14 hours: the indices 0..26 (the page lists 0..24).
    if (clock.timeZone < 0 || clock.timeZone > 26)
        return std::nullopt;
    // Example: index 20 gives east 480 and the text "UTC-8".
    const int east = TimeZoneEastMinutes(clock.timeZone);
    std::string tz = "UTC" + PosixOffset(east);
    if (clock.dstEnable != 0) {
        // The delta index is clamped to 0..3 and means 30, 60, 90 or 120 minutes added to the
        // summer offset.
        const int delta = (std::clamp(clock.dstDelta, 0, 3) + 1) * 30;
        // With index 20 and delta 1, the summer offset is 540 east minutes, so the text starts
        // "UTC-8DST-9," followed by the start and end rules.
        tz += "DST" + PosixOffset(east + delta) + "," + PosixRule(clock.dstStart) + "," + PosixRule(clock.dstEnd);
    }
    return tz;
}

} // namespace vx::config

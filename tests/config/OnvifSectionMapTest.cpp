// The translation of the editor's sections to ONVIF values, without a camera: resolutions by
// name and the nearest one offered, the encoder brought within a camera's options, the
// differences named as the Encode document names them, the time zone as POSIX TZ text, the
// overlay corners and what ONVIF cannot carry.

#include "config/OnvifSectionMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vx::config {
namespace {

using vx::onvif::VideoEncoderConfig;
using vx::onvif::VideoEncoderOptions;
using vx::onvif::VideoEncoding;
using vx::onvif::VideoResolution;

// Linear search over the attribute names a call returns. Only presence is checked, so order and
// duplicates in the list don't change any result below.
bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Names come in two forms: fixed names such as 720P, D1 or QVGA, and WIDTHXHEIGHT with an
// upper-case X. A missing side, a non-digit such as 12a0 or an unknown name like 8K gives
// std::nullopt.
TEST(OnvifSectionMap, ResolutionNamesAndTheNearestOffered)
{
    const struct {
        const char* name;
        std::optional<VideoResolution> size;
    } names[] = {
        {"720P", VideoResolution{1280, 720}}, {"1080P", VideoResolution{1920, 1080}}, {"D1", VideoResolution{704, 576}},
        {"2560X1440", VideoResolution{2560, 1440}}, {"640X360", VideoResolution{640, 360}}, {"QVGA", VideoResolution{320, 240}},
        {"X720", std::nullopt}, {"1280X", std::nullopt}, {"12a0X720", std::nullopt}, {"8K", std::nullopt},
    };
    // Streaming the name means a failing row names itself in the output.
    for (const auto& c : names)
        EXPECT_EQ(ResolutionOfName(c.name), c.size) << c.name;

    // The offered areas are 2073600, 921600 and 518400 pixels. The rows below pick the offered
    // size whose area is closest to the wanted area.
    const std::vector<VideoResolution> offered = {{1920, 1080}, {1280, 720}, {960, 540}};
    const struct {
        VideoResolution wanted;
        VideoResolution nearest;
    } nearest[] = {
        {{1280, 720}, {1280, 720}},   // offered as asked
        {{2560, 1440}, {1920, 1080}}, // larger than the camera: its largest
        {{1280, 960}, {1280, 720}},   // 960P: closest in area
        {{704, 576}, {960, 540}},     // D1
        {{100, 100}, {960, 540}},
    };
    // D1 is 405504 pixels, so 960x540 differs by 112896 and 1280x720 by 516096, and 960x540 wins.
    // For 1280x960 (1228800), 1280x720 differs by 307200 and 1920x1080 by 844800. 100x100 lands on
    // the smallest size and 2560x1440 on the largest.
    for (const auto& c : nearest)
        EXPECT_EQ(NearestResolution(c.wanted, offered), c.nearest) << c.wanted.width << "x" << c.wanted.height;
    // An empty offer list gives back the wanted size unchanged rather than failing.
    EXPECT_EQ(NearestResolution({704, 576}, {}), (VideoResolution{704, 576})) << "nothing offered: as asked";
}

// Every encoding gets the same sizes and ranges, so options differ only by encoding and the
// profile names offered. The ranges are the clamp bounds the cases below expect: 1 to 25 fps, GOP
// 1 to 250 and 256 to 8192 kbps.
VideoEncoderOptions Options(VideoEncoding encoding, std::vector<std::string> profiles)
{
    VideoEncoderOptions options;
    options.encoding = encoding;
    options.resolutions = {{1920, 1080}, {1280, 720}};
    options.frameRate = {1, 25};
    options.govLength = {1, 250};
    options.bitrateKbps = {256, 8192};
    options.profiles = std::move(profiles);
    return options;
}

TEST(OnvifSectionMap, EncoderTargetWithinTheCamerasOptions)
{
    // The camera's present configuration. Its token and quality must come back unchanged, and its
    // Main profile is what remains when the asked profile isn't offered.
    VideoEncoderConfig current;
    current.token = "VideoEncoder_Main";
    current.encoding = VideoEncoding::H264;
    current.resolution = {1280, 720};
    current.quality = 3;
    current.frameRateLimit = 25;
    current.bitrateKbps = 2048;
    current.govLength = 50;
    current.profile = "Main";
    // H.264 offers Baseline, Main and High, but H.265 offers only Main. That is why the H.265 rows
    // end at Main whatever base profile they ask for.
    const std::vector<VideoEncoderOptions> both = {Options(VideoEncoding::H264, {"Baseline", "Main", "High"}),
                                                   Options(VideoEncoding::H265, {"Main"})};
    // A camera without H.265, used to show what happens when the page asks for an encoding the
    // camera lacks.
    const std::vector<VideoEncoderOptions> h264Only = {Options(VideoEncoding::H264, {"Main", "High"})};

    const struct {
        const char* name;
        // The rows fill these fields in order: encode format (0 H.264, 1 H.265, 2 H.265+), a
        // resolution index into the page's list, GOP, bitrate in kbps, a frame-rate index (the
        // index plus one is the rate), and whether the main stream's list of names applies.
        EncodeStream stream;
        // In these rows, 1 with H.264 offered asks for Baseline, and 0 ends at Main.
        int baseProfile;
        std::vector<VideoEncoderOptions> options;
        VideoEncoding encoding;
        VideoResolution resolution;
        int frameRate, bitRate, gop;
        std::string profile;
        // Attribute names the target could not carry, spelled as the Encode document spells them.
        std::vector<std::string> uncarried;
    } cases[] = {
        // 1080P, 20 fps (index 19), 4096 kbps, GOP 40, Baseline.
        {"as asked", {0, 6, 40, 4096, 19, true}, 1, both, VideoEncoding::H264, {1920, 1080}, 20, 4096, 40, "Baseline", {}},
        {"H.265, Main", {1, 8, 50, 1024, 24, true}, 1, both, VideoEncoding::H265, {1280, 720}, 25, 1024, 50, "Main", {}},
        {"H.265+ is H.265", {2, 8, 50, 1024, 24, true}, 0, both, VideoEncoding::H265, {1280, 720}, 25, 1024, 50, "Main", {}},
        {"outside the ranges", {0, 0, 400, 20000, 59, true}, 0, both, VideoEncoding::H264, {1920, 1080}, 25, 8192, 250, "Main", {}},
        {"below the ranges", {0, 8, 0, 10, -1, true}, 0, both, VideoEncoding::H264, {1280, 720}, 1, 256, 1, "Main", {}},
        {"an encoding not offered", {1, 8, 30, 2048, 24, true}, 0, h264Only, VideoEncoding::H264, {1280, 720}, 25, 2048, 30, "Main",
         {"Encode.EncodeConfig.EncodeFormat"}},
        {"a profile not offered", {0, 8, 30, 2048, 24, true}, 1, h264Only, VideoEncoding::H264, {1280, 720}, 25, 2048, 30, "Main",
         {"Encode.AdvanceEncodeConfig.EncodeProfile"}},
        // The sub stream's list: index 11 is D1 (704x576), nearest 1280x720 here.
        {"the sub stream's names", {0, 11, 30, 512, 14, false}, 0, both, VideoEncoding::H264, {1280, 720}, 15, 512, 30, "Main", {}},
    };
    // The out-of-range row asks for index 59 (60 fps), which clamps to 25. GOP 400 clamps to 250
    // and 20000 kbps to 8192. The below-range row lifts 0 fps, GOP 0 and 10 kbps to 1, 1 and 256.
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failing expectation in this iteration with the row's name.
        SCOPED_TRACE(c.name);
        // Declared afresh for each row so that names from one row cannot show up in the next row's
        // comparison.
        std::vector<std::string> uncarried;
        const VideoEncoderConfig target = EncoderTarget(c.stream, c.baseProfile, current, c.options, uncarried);
        EXPECT_EQ(target.token, current.token);
        EXPECT_EQ(target.quality, current.quality) << "the page has no quality: the camera's stays";
        EXPECT_EQ(target.encoding, c.encoding);
        EXPECT_EQ(target.resolution, c.resolution);
        EXPECT_EQ(target.frameRateLimit, c.frameRate);
        EXPECT_EQ(target.bitrateKbps, c.bitRate);
        EXPECT_EQ(target.govLength, c.gop);
        EXPECT_EQ(target.profile, c.profile);
        // An unoffered H.265 falls back to H.264 and an unoffered Baseline to the current Main.
        // Each fallback adds exactly one attribute name.
        EXPECT_EQ(uncarried, c.uncarried);
    }
}

TEST(OnvifSectionMap, EncoderDifferencesAreNamedAsTheDocumentNamesThem)
{
    VideoEncoderConfig sent;
    sent.encoding = VideoEncoding::H264;
    sent.resolution = {1280, 720};
    sent.frameRateLimit = 25;
    sent.bitrateKbps = 2048;
    sent.govLength = 50;
    sent.profile = "Main";
    // Identical configurations give an empty string, which is how "no difference" reads.
    EXPECT_EQ(EncoderDifference(sent, sent), "");
    const struct {
        void (*change)(VideoEncoderConfig&);
        const char* attribute;
    } cases[] = {
        {[](VideoEncoderConfig& c) { c.encoding = VideoEncoding::H265; }, "Encode.EncodeConfig.EncodeFormat"},
        {[](VideoEncoderConfig& c) { c.resolution.height = 960; }, "Encode.EncodeConfig.Resolution"},
        {[](VideoEncoderConfig& c) { c.frameRateLimit = 24; }, "Encode.EncodeConfig.FrameRate"},
        {[](VideoEncoderConfig& c) { c.bitrateKbps = 2000; }, "Encode.EncodeConfig.BitRate"},
        {[](VideoEncoderConfig& c) { c.govLength = 25; }, "Encode.EncodeConfig.Initquant"},
        {[](VideoEncoderConfig& c) { c.profile = "High"; }, "Encode.AdvanceEncodeConfig.EncodeProfile"},
    };
    // Each case changes a single field of a copy standing for what the camera reports back. It
    // expects exactly that field's attribute name; GOP length is reported under the name
    // Initquant.
    for (const auto& c : cases) {
        VideoEncoderConfig back = sent;
        c.change(back);
        EXPECT_EQ(EncoderDifference(sent, back), c.attribute);
    }
}

TEST(OnvifSectionMap, TimeZonesAsPosixText)
{
    // Zone is an index into the page's list: 12 is GMT, and each step is one hour east, so zone
    // minus 12 gives hours east. DST rules are fixed; delta defaults to 1.
    const auto clock = [](int zone, int dst, int delta = 1) {
        vx::settings::ClockSettings c{};
        c.timeZone = zone;
        c.dstEnable = dst;
        c.dstStart = {2, 1, 0, 2, 0, 0}; // March, second week, Sunday, 02:00
        c.dstEnd = {9, 4, 0, 3, 0, 0};   // October, last week, Sunday, 03:00
        c.dstDelta = delta;
        return c;
    };
    // With DST on, delta 1 adds an hour (UTC-1 becomes DST-2) and delta 0 adds thirty minutes
    // (UTC5 becomes DST4:30). The rule's month and week are the one-based forms of the zero-based
    // fields.
    const struct {
        vx::settings::ClockSettings clock;
        std::optional<std::string> tz;
    } cases[] = {
        {clock(20, 0), "UTC-8"},  // GMT+08:00
        {clock(12, 0), "UTC0"},   // GMT
        {clock(0, 0), "UTC12"},   // GMT-12:00
        {clock(7, 0), "UTC5"},    // GMT-05:00
        {clock(26, 0), "UTC-14"}, // past the page's list, still a zone
        {clock(13, 1), "UTC-1DST-2,M3.2.0/02:00:00,M10.5.0/03:00:00"},
        {clock(7, 1, 0), "UTC5DST4:30,M3.2.0/02:00:00,M10.5.0/03:00:00"}, // 30 minutes ahead in summer
        {clock(-1, 0), std::nullopt},
        {clock(27, 0), std::nullopt},
    };
    // POSIX TZ text gives the offset west of UTC, so index 20 (eight hours east) prints UTC-8 and
    // index 7 prints UTC5. Indices outside 0 to 26 give no text.
    for (const auto& c : cases)
        EXPECT_EQ(PosixTimeZone(c.clock), c.tz) << c.clock.timeZone;
    // East offset in minutes: (20 - 12) * 60 = 480.
    EXPECT_EQ(TimeZoneEastMinutes(20), 480);
}

TEST(OnvifSectionMap, WhatOnvifCarries)
{
    for (const ReplyFlag flag : {ReplyFlag::TimeAndTitle, ReplyFlag::VideoEncoding, ReplyFlag::Account, ReplyFlag::Clock})
        EXPECT_TRUE(OnvifCarries(flag));
    for (const ReplyFlag flag : {ReplyFlag::Ethernet, ReplyFlag::DeviceLanguage, ReplyFlag::Volume, ReplyFlag::MotionDetection,
                                 ReplyFlag::VideoCapture, ReplyFlag::Streaming})
        EXPECT_FALSE(OnvifCarries(flag));

    // Positions 1 to 4 map to ONVIF corner names. Position 0 (not shown) and 5 map to nothing.
    EXPECT_EQ(OsdPositionOf(1), "UpperLeft");
    EXPECT_EQ(OsdPositionOf(4), "LowerRight");
    EXPECT_EQ(OsdPositionOf(0), std::nullopt) << "not shown has no ONVIF counterpart";
    EXPECT_EQ(OsdPositionOf(5), std::nullopt);

    // Starts from a zeroed block with the title in a corner, time mode 1 and zone 20. Fields then
    // change one at a time to show when an attribute joins the uncarried list.
    vx::settings::ConfigSettings block{};
    block.overlay.titlePosition = 2;
    block.clock.timeMode = 1;
    block.clock.timeZone = 20;
    // Transparency is listed even with a corner set, while the title's position is listed only
    // once titlePosition is 0.
    EXPECT_TRUE(Has(OnvifUncarriedAttributes(block, ReplyFlag::TimeAndTitle), "Overlay.Transparency"));
    EXPECT_FALSE(Has(OnvifUncarriedAttributes(block, ReplyFlag::TimeAndTitle), "Overlay.TitleOverlay.PosX"));
    block.overlay.titlePosition = 0;
    EXPECT_TRUE(Has(OnvifUncarriedAttributes(block, ReplyFlag::TimeAndTitle), "Overlay.TitleOverlay.PosX"));
    // BitRateControl is listed with the zeroed encode fields, but H265plus only once it is set.
    EXPECT_TRUE(Has(OnvifUncarriedAttributes(block, ReplyFlag::VideoEncoding), "Encode.EncodeConfig.BitRateControl"));
    EXPECT_FALSE(Has(OnvifUncarriedAttributes(block, ReplyFlag::VideoEncoding), "Encode.AdvanceEncodeConfig.H265plus"));
    block.encode.H265plus = 1;
    EXPECT_TRUE(Has(OnvifUncarriedAttributes(block, ReplyFlag::VideoEncoding), "Encode.AdvanceEncodeConfig.H265plus"));
    // Time mode 1 with zone 20 is carried. Mode 0 and zone 40, past the last index PosixTimeZone
    // accepts, are both listed.
    EXPECT_FALSE(Has(OnvifUncarriedAttributes(block, ReplyFlag::Clock), "TimeConfig.TimeMode"));
    EXPECT_FALSE(Has(OnvifUncarriedAttributes(block, ReplyFlag::Clock), "TimeConfig.TimeZone"));
    block.clock.timeMode = 0;
    block.clock.timeZone = 40;
    EXPECT_TRUE(Has(OnvifUncarriedAttributes(block, ReplyFlag::Clock), "TimeConfig.TimeMode"));
    EXPECT_TRUE(Has(OnvifUncarriedAttributes(block, ReplyFlag::Clock), "TimeConfig.TimeZone"));
    // The account section lists nothing, so ONVIF carries all of it.
    EXPECT_TRUE(OnvifUncarriedAttributes(block, ReplyFlag::Account).empty());
}

} // namespace
} // namespace vx::config

#pragma once
// How the editor's sections translate to ONVIF, without talking to a camera: which sections
// ONVIF carries, the values each carried attribute takes on the camera (the resolution nearest
// to the named one among the camera's options, the frame rate, bit rate and GOP within its
// ranges, the H.264/H.265 profile, the overlay corner, the time zone as POSIX TZ text), and the
// attributes that have no ONVIF counterpart, named as the section documents name them
// ("Overlay.Transparency"). The table is in docs/onvif.md, "Configuration sections".

#include "config/ReplyFlags.h"
#include "sdk/onvif/MediaTypes.h"
#include "settings/ConfigSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::config {

// The overlay, the video encoder, the account and the clock.
bool OnvifCarries(ReplyFlag flag);

// The attributes of a carried section that ONVIF has no place for, whatever the camera offers.
std::vector<std::string> OnvifUncarriedAttributes(const vx::settings::ConfigSettings& block, ReplyFlag flag);

// The corner of a position index (1 upper left, 2 upper right, 3 lower left, 4 lower right);
// none for 0 (not shown) and any other index: ONVIF has no hidden position.
std::optional<std::string> OsdPositionOf(int positionIndex);

// "720P" → 1280×720, "D1" → 704×576, "2560X1440" → 2560×1440; none for a name it does not know.
std::optional<vx::onvif::VideoResolution> ResolutionOfName(std::string_view name);

// The offered resolution closest in area to `wanted` (then in width and height); `wanted`
// itself when nothing is offered.
vx::onvif::VideoResolution NearestResolution(const vx::onvif::VideoResolution& wanted,
                                             const std::vector<vx::onvif::VideoResolution>& offered);

// One stream of the Encode section as the block holds it.
struct EncodeStream {
    int format = 0;     // 0 H264, 1 H265, 2 H265+
    int resolution = 0; // list index
    int gop = 0;        // "Initquant": the I-frame interval in frames
    int bitRateKbps = 0;
    int frameRate = 0;  // list index: i means i+1 frames per second
    bool main = true;
};
EncodeStream MainStreamOf(const vx::settings::EncodeSettings& encode);
EncodeStream SubStreamOf(const vx::settings::EncodeSettings& encode);

// The encoder configuration to set: the camera's `current` one with the stream's encoding,
// resolution, frame rate, bit rate, GOP and profile, each brought within the camera's options
// for that encoding. `options` holds one entry per encoding. What the camera cannot take as
// asked (an encoding it does not offer, a profile it does not list) keeps the camera's value
// and is added to `uncarried`.
vx::onvif::VideoEncoderConfig EncoderTarget(const EncodeStream& stream, int baseProfile,
                                            const vx::onvif::VideoEncoderConfig& current,
                                            const std::vector<vx::onvif::VideoEncoderOptions>& options,
                                            std::vector<std::string>& uncarried);

// The first attribute of `back` that differs from `sent`, named as the Encode document names
// it ("Encode.EncodeConfig.BitRate"); empty when they agree.
std::string EncoderDifference(const vx::onvif::VideoEncoderConfig& sent, const vx::onvif::VideoEncoderConfig& back);

// The clock page's zone as POSIX TZ text: index i is GMT-12:00 + i hours ("UTC-8" for
// GMT+08:00, POSIX counting west as positive), with the daylight-saving rule when it is on
// ("UTC-8DST-9,M3.2.0/02:00:00,M11.1.0/03:00:00"; the delta moves the summer offset). None for
// an index whose offset lies outside -12..+14 hours.
std::optional<std::string> PosixTimeZone(const vx::settings::ClockSettings& clock);

// The zone's standard offset in minutes east of UTC for the index (GMT-12:00 + index hours).
int TimeZoneEastMinutes(int index);

} // namespace vx::config

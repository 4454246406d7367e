/*
 * Fills the settings block and single records with their starting values. ApplyDefaultSettings
 * zeros the whole block and then calls each ApplyCreationDefaults overload. Each of those
 * overloads writes only the fields it names and leaves the rest of its record as it finds it. The
 * two ApplyDefaultButtonValues overloads instead zero their whole record except `apply` and then
 * set the button values, so any field they do not name ends up zero.
 */
#include "settings/ConfigDefaults.h"

#include <cstring>

namespace vx::settings {

void ApplyDefaultSettings(ConfigSettings& settings)
{
    // The zeroing must come first, because the calls below set only a few fields each. Records
    // with no overload here, such as p2p, ftp, mail or capture, keep these zeros.
    std::memset(&settings, 0, sizeof settings);
    ApplyCreationDefaults(settings.assign);
    ApplyCreationDefaults(settings.lan);
    ApplyCreationDefaults(settings.pptp);
    ApplyCreationDefaults(settings.overlay);
    ApplyCreationDefaults(settings.encode);
    ApplyCreationDefaults(settings.motion);
}

void ApplyCreationDefaults(AddressAssignSettings& assign)
{
    // In the zero-based list 1, 2, 3, 4, 5, ..., entry 4 is 5 minutes.
    assign.formatTimeoutEntry = kDefaultFormatTimeoutEntry;
}

void ApplyCreationDefaults(LanSettings& lan)
{
    lan.AllNetConnectEnable = 0;
    lan.DHCP = 0;
}

void ApplyCreationDefaults(PptpAccessSettings& pptp)
{
    pptp.MTU = kDefaultPptpMtu;
}

void ApplyCreationDefaults(OverlaySettings& overlay)
{
    overlay.Enable = 0;
    overlay.Transparency = 0;
    overlay.timePosition = 0;
    overlay.timeFormat = 0;
    overlay.WeekDisplayEn = 1;
    overlay.titlePosition = 0;
}

void ApplyCreationDefaults(EncodeSettings& encode)
{
    encode.mainFormat = 0;          // H264
    encode.mainResolution = 0;      // 2880X1620
    encode.mainRateControl = 0;     // CBR
    encode.mainFrameRate = 19;      // 20 frames per second
    encode.subFormat = 0;
    encode.subResolution = 11;      // D1
    encode.subRateControl = 0;
    encode.subFrameRate = 24;       // 25 frames per second
    encode.EncodeProfile = 0;
    encode.WDRMode = 0;
    encode.DisablePrivateData = 1;  // private data disabled
    encode.H265plus = 0;
    encode.H265subplus = 0;
}

void ApplyCreationDefaults(MotionSettings& motion)
{
    motion.Enable = 0;
    motion.gridSize = 3;  // 3X3
    motion.DayNightSwitch = 0;
}

void ApplyDefaultButtonValues(CaptureSettings& capture)
{
    // Saved before the memset and restored after it, so the record's `apply` survives while
    // IrcutKeepColor, the DRC times and every other unnamed field become 0.
    const int32_t apply = capture.apply;
    std::memset(&capture, 0, sizeof capture);
    capture.apply = apply;
    capture.IrcutMode = 2;  // passive mode
    capture.IrcutSensitivity = 50;
    // Each TimeOfDay is hour, minute, second, so night runs from 18:00:00 to 07:00:00.
    capture.IrcutNightStartTime = {18, 0, 0};
    capture.IrcutNightEndTime = {7, 0, 0};
    capture.Brightness = 128;
    capture.Saturation = 128;
    capture.Sharpness = 128;
    capture.Contrast = 128;
    capture.BackLight = 128;
    capture.TVSystem = 1;  // 50HZ
    capture.AEStep = 50;
    capture.AETolerance = 50;
    capture.DaySystemGain = 36;
    capture.NightSystemGain = 48;
    capture.DenoiseDayStrenth = 5;
    capture.DenoiseNightStrenth = 5;
    capture.StrenthTarget = 40;
}

void ApplyDefaultButtonValues(EncodeSettings& encode)
{
    const int32_t apply = encode.apply;
    std::memset(&encode, 0, sizeof encode);
    encode.apply = apply;
    encode.mainFormat = 1;       // H265
    encode.mainResolution = 8;   // 720P, the text the camera receives for the button's value
    encode.mainRateControl = 1;  // VBR
    encode.mainInitquant = 50;
    encode.mainBitRate = 4500;
    // This is a frame-rate list index, so 24 means 25 frames per second, the same as the sub
    // stream.
    encode.mainFrameRate = 24;
    encode.subFormat = 1;
    encode.subResolution = 11;   // D1, likewise
    encode.subRateControl = 1;
    encode.subInitquant = 40;
    encode.subBitRate = 500;
    encode.subFrameRate = 24;
    encode.DisablePrivateData = 0;  // private data enabled
}

} // namespace vx::settings

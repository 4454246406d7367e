// The media sections: video capture, time and title, video encoding, audio encoding,
// snapshot, volume and privacy mask. List indices outside their tables fall back to the
// entry the tables name for "any other index".
#include "access/ReplyDocuments.h"
#include "config/DocumentFields.h"
#include "config/SectionDocuments.h"
#include "platform/CodePage.h"

#include <string>
#include <tinyxml.h>

namespace vx::config {

using vx::settings::ConfigSettings;

namespace {

// Indexed by the encode settings' mainResolution. Any index outside 0..8 becomes "720P" in
// MainResolutionName.
constexpr const char* MainResolutions[] = {"2880X1620", "2592X1944", "2592X1520", "2560X1440", "2048X1520",
                                           "2304X1296", "1080P",     "960P",      "720P"};
// Sub-stream names. An index outside 0..11 becomes "D1" in SubResolutionName.
constexpr const char* SubResolutions[] = {"256X192", "288X192", "320X192", "352X192", "QVGA", "CIF",
                                          "480X360", "640X360", "720X480", "448P",    "VGA",  "D1"};
// An out-of-range rate-control index is sent as "CBR" by AddStream.
constexpr const char* RateControls[] = {"CBR", "VBR", "CVBR"};
// Also exposed through OverlayTimeFormats. An out-of-range format index sends an empty Format
// attribute.
constexpr const char* TimeFormats[] = {"yyyy-mm-dd hh:mm:ss", "yyyy/mm/dd hh:mm:ss", "yy-mm-dd hh:mm:ss",
                                       "yy/mm/dd hh:mm:ss",   "hh:mm:ss dd/mm/yyyy", "hh:mm:ss dd-mm-yyyy",
                                       "hh:mm:ss mm/dd/yyyy", "hh:mm:ss mm-dd-yyyy"};

// Overlay position index to PosX/PosY: 0 not shown (2/2), 1..4 the four corners; any other
// index is not shown either.
void SetPosition(TiXmlElement& element, int position)
{
    // Column 0 is the hidden position 2/2. For example, position 3 gives PosX 0 and PosY 1.
    static constexpr int X[] = {2, 0, 1, 0, 1};
    static constexpr int Y[] = {2, 0, 0, 1, 1};
    // The range check comes before indexing, so a negative or large index never reads outside the
    // arrays.
    const bool known = position >= 0 && position <= 4;
    SetInt(element, "PosX", known ? X[position] : 2);
    SetInt(element, "PosY", known ? Y[position] : 2);
}

// Appends one EncodeConfig child per call. The Encode root gets two such siblings, and the
// read-back comparison matches them by their order.
void AddStream(TiXmlElement& root, int stream, int format, const char* resolution, int rateControl, int initquant,
               int bitRate, int frameRate)
{
    TiXmlElement& config = AddChild(root, "EncodeConfig");
    SetInt(config, "Stream", stream);
    // Any format value other than 0 is sent as H265.
    SetText(config, "EncodeFormat", format == 0 ? "H264" : "H265");
    SetText(config, "Resolution", resolution);
    SetText(config, "BitRateControl", Choice(RateControls, rateControl, "CBR"));
    SetInt(config, "Initquant", initquant);
    SetInt(config, "BitRate", bitRate);
    // The frame rate is stored one lower than it is sent: 24 goes out as 25. Adding in unsigned
    // keeps a value of INT_MAX from overflowing a signed addition.
    SetInt(config, "FrameRate", static_cast<int>(static_cast<unsigned>(frameRate) + 1u));
}

} // namespace

// A span over the static table, so it stays valid for the whole program.
std::span<const char* const> OverlayTimeFormats() { return TimeFormats; }
const char* MainResolutionName(int index) { return Choice(MainResolutions, index, "720P"); }
const char* SubResolutionName(int index) { return Choice(SubResolutions, index, "D1"); }

// Document 524: a Video root with the Capture element and the advanced media block. Every value is
// sent as the settings hold it.
void BuildCaptureDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& c = block.capture;
    TiXmlElement root("Video");
    TiXmlElement& capture = AddChild(root, "Capture");
    SetInt(capture, "Brightness", c.Brightness);
    SetInt(capture, "Contrast", c.Contrast);
    SetInt(capture, "Saturation", c.Saturation);
    SetInt(capture, "Sharpness", c.Sharpness);
    SetInt(capture, "DayNight", c.DayNight);
    SetInt(capture, "BackLight", c.BackLight);
    SetInt(capture, "Switch2A", c.Switch2A);
    SetInt(capture, "BinningSkip", c.BinningSkip);
    SetInt(capture, "TVSystem", c.TVSystem);
    SetInt(capture, "HFlip", c.HFlip);
    SetInt(capture, "VFlip", c.VFlip);
    SetInt(capture, "PreventOverexposure", c.PreventOverexposure);
    SetInt(capture, "IrcutDelayValue", c.IrcutDelayValue);
    SetInt(capture, "Rotation", c.Rotation);
    SetInt(capture, "IrcutMode", c.IrcutMode);
    SetInt(capture, "IrcutLuma", c.IrcutLuma);
    SetInt(capture, "soft_pr_luma_day_to_night", c.soft_pr_luma_day_to_night);
    SetInt(capture, "SoftPhotoresistanceSensitivity", c.SoftPhotoresistanceSensitivity);
    SetTime(capture, "IrcutNightStartTime", c.IrcutNightStartTime);
    SetTime(capture, "IrcutNightEndTime", c.IrcutNightEndTime);
    SetInt(capture, "IrcutKeepColor", c.IrcutKeepColor);
    SetInt(capture, "IrcutSensitivity", c.IrcutSensitivity);

    // One child per feature under the advanced block. The read-back is compared by these element
    // names, so renaming one makes every attribute under it report a difference.
    TiXmlElement& advanced = AddChild(root, "AdvacedMediaConfig");
    TiXmlElement& ae = AddChild(advanced, "AEConfig");
    SetInt(ae, "AEStep", c.AEStep);
    SetInt(ae, "AETolerance", c.AETolerance);
    TiXmlElement& exposure = AddChild(advanced, "ExposureConfig");
    SetInt(exposure, "ExposureMode", c.ExposureMode);
    SetInt(exposure, "SemiautoMode", c.SemiautoMode);
    SetInt(exposure, "ExposureTime", c.ExposureTime);
    SetInt(exposure, "DaySystemGain", c.DaySystemGain);
    SetInt(exposure, "NightSystemGain", c.NightSystemGain);
    SetInt(AddChild(advanced, "AWBConfig"), "AWBMode", c.AWBMode);
    TiXmlElement& drc = AddChild(advanced, "DRCConfig");
    SetInt(drc, "Mode", c.Mode);
    SetInt(drc, "StrenthTarget", c.StrenthTarget);
    SetTime(drc, "DRCStartTime", c.DRCStartTime);
    SetTime(drc, "DRCEndTime", c.DRCEndTime);
    TiXmlElement& denoise = AddChild(advanced, "DenoiseConfig");
    SetInt(denoise, "DenoiseMode", c.DenoiseMode);
    SetInt(denoise, "DenoiseDayStrenth", c.DenoiseDayStrenth);
    SetInt(denoise, "DenoiseNightStrenth", c.DenoiseNightStrenth);
    SetInt(AddChild(advanced, "ColorStyle"), "ColorStyleMode", c.ColorStyleMode);
    TiXmlElement& ldc = AddChild(advanced, "LDCConfig");
    SetInt(ldc, "enable", c.ldcEnable);
    SetInt(ldc, "centorX", c.centorX);
    SetInt(ldc, "centorY", c.centorY);
    SetInt(ldc, "ratio", c.ratio);
    SetInt(AddChild(advanced, "StarlightConfig"), "enable", c.starlightEnable);
    TiXmlElement& defog = AddChild(advanced, "DefogConfig");
    SetInt(defog, "DefogMode", c.DefogMode);
    SetInt(defog, "DefogValue", c.DefogValue);
    // The root is a local object. AddDocument prints it before it is destroyed, so only the text
    // outlives this function.
    AddDocument(out, 524, root);
}

void BuildOverlayDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& o = block.overlay;
    TiXmlElement root("Overlay");
    // These two are root attributes, so a difference in them is reported as "Overlay.Enable" or
    // "Overlay.Transparency".
    SetInt(root, "Enable", o.Enable);
    SetInt(root, "Transparency", o.Transparency);
    TiXmlElement& time = AddChild(root, "TimeOverlay");
    SetPosition(time, o.timePosition);
    SetText(time, "Format", Choice(TimeFormats, o.timeFormat, ""));
    SetInt(time, "WeekDisplayEn", o.WeekDisplayEn);
    TiXmlElement& title = AddChild(root, "TitleOverlay");
    SetPosition(title, o.titlePosition);
    // The title goes through EncodeHexTitle rather than SetField, so the 255-byte cut of SetField
    // does not apply to it.
    SetText(title, "Title",
            vx::access::EncodeHexTitle(vx::platform::FieldText(o.Title)));
    AddDocument(out, 525, root);
}

void BuildEncodeDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& e = block.encode;
    TiXmlElement root("Encode");
    // Stream numbers 1 and 2. Each stream takes its resolution name from its own table with its
    // own fallback.
    AddStream(root, 1, e.mainFormat, MainResolutionName(e.mainResolution), e.mainRateControl,
              e.mainInitquant, e.mainBitRate, e.mainFrameRate);
    AddStream(root, 2, e.subFormat, SubResolutionName(e.subResolution), e.subRateControl,
              e.subInitquant, e.subBitRate, e.subFrameRate);
    TiXmlElement& advance = AddChild(root, "AdvanceEncodeConfig");
    SetInt(advance, "EncodeProfile", e.EncodeProfile);
    SetInt(advance, "WDRMode", e.WDRMode);
    SetTime(advance, "WDRStartTime", e.WDRStartTime);
    SetTime(advance, "WDREndTime", e.WDREndTime);
    SetInt(advance, "DisablePrivateData", e.DisablePrivateData);
    SetInt(advance, "H265plus", e.H265plus);
    SetInt(advance, "H265subplus", e.H265subplus);
    AddDocument(out, 523, root);
}

void BuildAudioEncodeDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& a = block.audioEncode;
    // encodeType 1 selects AAC with 16000/16000; every other value sends G.711 with 8000/64000.
    const bool aac = a.encodeType == 1;
    TiXmlElement root("Audio");
    TiXmlElement& encode = AddChild(root, "Encode");
    SetInt(encode, "Enable", a.Enable);
    SetText(encode, "EncodeType", aac ? "AAC" : "G.711");
    SetText(encode, "SampleRate", aac ? "16000" : "8000");
    SetText(encode, "BitRate", aac ? "16000" : "64000");
    AddDocument(out, 522, root);
}

// Document 526, all four values as flat root attributes.
void BuildJpegDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& j = block.jpeg;
    TiXmlElement root("JpegConfig");
    SetInt(root, "Enable", j.Enable);
    SetInt(root, "Stream", j.Stream);
    SetInt(root, "Quality", j.Quality);
    SetInt(root, "Framerate", j.Framerate);
    AddDocument(out, 526, root);
}

// Adds up to two documents, each only when its switch is on; both off adds nothing. The play
// document also resends the capture volume and a fixed G.711 encoder under code 522, the same code
// the audio encode section uses.
void BuildVolumeDocuments(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& v = block.volume;
    if (v.captureOn != 0) {
        TiXmlElement capture("Capture");
        SetInt(capture, "Volume", v.captureVolume);
        AddDocument(out, 527, capture);
    }
    if (v.playOn != 0) {
        TiXmlElement root("MediaConfig");
        TiXmlElement& audio = AddChild(root, "Audio");
        SetInt(AddChild(audio, "Capture"), "Volume", v.captureVolume);
        TiXmlElement& encode = AddChild(audio, "Encode");
        SetText(encode, "Enable", "1");
        SetText(encode, "SampleRate", "8000");
        SetText(encode, "EncodeType", "G.711");
        SetText(encode, "BitRate", "64000");
        SetInt(AddChild(audio, "Play"), "Volume", v.playVolume);
        AddDocument(out, 522, root);
    }
}

// Every area is always sent under MainStream, with names numbered from 1: area 0 gives Area1PosX,
// Area1PosY, Area1Width and Area1Height.
void BuildMaskDocument(const ConfigSettings& block, SectionDocuments& out)
{
    TiXmlElement root("Mask");
    TiXmlElement& stream = AddChild(root, "MainStream");
    for (int area = 0; area < vx::settings::MaskSettings::kAreaCount; ++area) {
        const auto& a = block.mask.areas[area];
        const std::string prefix = "Area" + std::to_string(area + 1);
        SetInt(stream, (prefix + "PosX").c_str(), a.PosX);
        SetInt(stream, (prefix + "PosY").c_str(), a.PosY);
        SetInt(stream, (prefix + "Width").c_str(), a.Width);
        SetInt(stream, (prefix + "Height").c_str(), a.Height);
    }
    AddDocument(out, 529, root);
}

} // namespace vx::config

/*
 * Answers the ONVIF Media (trt) and Media2 (tr2) SOAP calls for one virtual camera.
 * AnswerMediaCall first lets AdmitCall refuse the request. It then builds a Dialect holding the
 * version and element prefix, and dispatches on the action name to helpers that render XML from
 * the camera's OnvifSettings. Both dialects describe the same two fixed streams, named through
 * ProfileToken and EncoderToken; Media shows only H.264 encoders while Media2 shows all.
 * SetVideoEncoderConfiguration edits a copy of the settings and stores it only once CheckEncoder
 * accepts it, and unmatched actions go to the OSD handler and then to an ActionNotSupported fault.
 */
#include "camsim/OnvifMediaService.h"

#include "camsim/OnvifOsdCalls.h"
#include "camsim/OnvifReplyParts.h"

#include <tinyxml.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace vx::camsim {
namespace {

// Indexed by stream number, the same index the token functions take; these become each profile's
// Name in GetProfiles.
constexpr const char* ProfileNames[StreamCount] = {"MainStream", "SubStream"};

// The only thing that differs between the two services: version picks the element layout, and
// prefix names the response, profile and configuration elements.
struct Dialect {
    MediaVersion version;
    const char* prefix; // of the service's own elements
    bool media2() const { return version == MediaVersion::Media2; }
};

std::string num(int value) { return std::to_string(value); }

// A linear search over the StreamCount streams, where tokenOf is ProfileToken or EncoderToken, so
// one search resolves either kind of token. The token functions return fixed non-empty names, so
// an empty or unknown token gives nullopt.
std::optional<size_t> streamByToken(const std::string& token, const char* (*tokenOf)(size_t))
{
    for (size_t stream = 0; stream < StreamCount; ++stream)
        if (token == tokenOf(stream))
            return stream;
    return std::nullopt;
}

// Both are InvalidArgument faults with a ter subcode, and the offending token is echoed in the
// reason text.
OnvifReply noProfile(const std::string& token) { return InvalidArgumentReply("ter:NoProfile", "no profile " + token); }
OnvifReply noConfig(const std::string& token) { return InvalidArgumentReply("ter:NoConfig", "no configuration " + token); }

std::string resolution(VideoSize size)
{
    return "<tt:Resolution>" + TextElement("tt:Width", num(size.width)) + TextElement("tt:Height", num(size.height)) +
           "</tt:Resolution>";
}

std::string range(const char* name, IntRange r)
{
    return std::string("<") + name + ">" + TextElement("tt:Min", num(r.min)) + TextElement("tt:Max", num(r.max)) +
           "</" + name + ">";
}

const std::string NoMulticast = "<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>0.0.0.0</tt:IPv4Address>"
                                "</tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>";

// UseCount is 2, matching the two profiles that each reference this same configuration token; the
// bounds span the whole sensor size.
std::string videoSource(const char* element, const OnvifSettings& settings)
{
    return std::string("<") + element + " token=\"" + VideoSourceConfigToken + "\">" +
           TextElement("tt:Name", VideoSourceConfigToken) + "<tt:UseCount>2</tt:UseCount>" +
           TextElement("tt:SourceToken", VideoSourceToken) + "<tt:Bounds x=\"0\" y=\"0\" width=\"" +
           num(settings.sensor.width) + "\" height=\"" + num(settings.sensor.height) + "\"/></" + element + ">";
}

// tt:VideoEncoderConfiguration (Media) or tt:VideoEncoder2Configuration (Media2) content under `element`.
std::string encoder(const Dialect& d, const char* element, size_t stream, const VideoEncoderSettings& e)
{
    const std::string name = TextElement("tt:Name", EncoderToken(stream)) + "<tt:UseCount>1</tt:UseCount>" +
                             TextElement("tt:Encoding", CodecName(e.codec)) + resolution(e.size);
    // Media2 carries GovLength and Profile as attributes, uses a RateControl marked
    // ConstantBitRate false, and puts Quality last.
    if (d.media2())
        return std::string("<") + element + " token=\"" + EncoderToken(stream) + "\" GovLength=\"" + num(e.govLength) +
               "\" Profile=\"" + e.profile + "\">" + name + "<tt:RateControl ConstantBitRate=\"false\">" +
               TextElement("tt:FrameRateLimit", num(e.frameRate)) + TextElement("tt:BitrateLimit", num(e.bitrateKbps)) +
               "</tt:RateControl>" + NoMulticast + TextElement("tt:Quality", num(e.quality)) + "</" + element + ">";
    // Media nests GovLength and the profile under tt:H264 whatever the codec; shown() keeps
    // non-H.264 encoders from reaching here in Media. It also adds a fixed EncodingInterval of 1
    // and a 60-second SessionTimeout.
    return std::string("<") + element + " token=\"" + EncoderToken(stream) + "\">" + name +
           TextElement("tt:Quality", num(e.quality)) + "<tt:RateControl>" +
           TextElement("tt:FrameRateLimit", num(e.frameRate)) + "<tt:EncodingInterval>1</tt:EncodingInterval>" +
           TextElement("tt:BitrateLimit", num(e.bitrateKbps)) + "</tt:RateControl><tt:H264>" +
           TextElement("tt:GovLength", num(e.govLength)) + TextElement("tt:H264Profile", e.profile) + "</tt:H264>" +
           NoMulticast + "<tt:SessionTimeout>PT60S</tt:SessionTimeout></" + element + ">";
}

// Media describes H.264 encoders only.
bool shown(const Dialect& d, const VideoEncoderSettings& e) { return d.media2() || e.codec == VideoCodec::H264; }

// Which configuration types a Media2 GetProfiles asked for (none given: name and token only).
bool typeWanted(const TiXmlElement* call, const char* type)
{
    // Matches direct children by local name, so any namespace prefix is accepted, and skips Type
    // elements without text. For example, a single Type of VideoEncoder makes "VideoEncoder"
    // wanted but not "VideoSource", while "All" makes both wanted. A null call wants nothing.
    for (const TiXmlElement* e = call ? call->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (LocalName(e->Value()) != "Type" || !e->GetText())
            continue;
        const std::string value = e->GetText();
        if (value == "All" || value == type)
            return true;
    }
    return false;
}

OnvifReply getProfiles(const Dialect& d, const VirtualCamera& camera, const TiXmlElement* call)
{
    const OnvifSettings& settings = camera.state().onvif;
    // Only Media2's GetProfiles may narrow the reply to one profile by Token; an unknown token is
    // refused before any XML is built.
    const std::string wanted = d.media2() ? TextAt(call, {"Token"}) : std::string();
    if (!wanted.empty() && !streamByToken(wanted, ProfileToken))
        return noProfile(wanted);
    std::string inner;
    for (size_t stream = 0; stream < StreamCount; ++stream) {
        if (!wanted.empty() && wanted != ProfileToken(stream))
            continue;
        const VideoEncoderSettings& e = settings.encoders[stream];
        inner += std::string("<") + d.prefix + ":Profiles token=\"" + ProfileToken(stream) + "\" fixed=\"true\">";
        // Media2 lists only the configuration types asked for, so with no Type the Configurations
        // element stays empty.
        if (d.media2()) {
            inner += TextElement("tr2:Name", ProfileNames[stream]) + "<tr2:Configurations>";
            if (typeWanted(call, "VideoSource"))
                inner += videoSource("tr2:VideoSource", settings);
            if (typeWanted(call, "VideoEncoder"))
                inner += encoder(d, "tr2:VideoEncoder", stream, e);
            inner += "</tr2:Configurations>";
        } else {
            // Media always includes the video source but adds an encoder only for H.264, so an
            // H.265 stream's profile appears without an encoder.
            inner += TextElement("tt:Name", ProfileNames[stream]) + videoSource("tt:VideoSourceConfiguration", settings);
            if (shown(d, e))
                inner += encoder(d, "tt:VideoEncoderConfiguration", stream, e);
        }
        inner += std::string("</") + d.prefix + ":Profiles>";
    }
    return ResponseReply(d.prefix, "GetProfiles", inner);
}

OnvifReply getStreamUri(const Dialect& d, const TiXmlElement* call, const OnvifEndpoints& endpoints)
{
    const std::string token = TextAt(call, {"ProfileToken"});
    // The profile token alone picks the stream, and the URI is the camera's streamBase plus that
    // stream's name.
    const std::optional<size_t> stream = streamByToken(token, ProfileToken);
    if (!stream)
        return noProfile(token);
    const std::string uri = endpoints.streamBase + "/" + StreamName(*stream);
    if (d.media2()) {
        // Media2 accepts only Protocol RtspUnicast or RTSP; a missing Protocol is refused like any
        // other value.
        const std::string protocol = TextAt(call, {"Protocol"});
        if (protocol != "RtspUnicast" && protocol != "RTSP")
            return InvalidArgumentReply("ter:InvalidStreamSetup", "only RtspUnicast is offered, not " + protocol);
        return ResponseReply("tr2", "GetStreamUri", TextElement("tr2:Uri", uri));
    }
    // Media needs both StreamSetup/Stream to be RTP-Unicast and StreamSetup/Transport/Protocol to
    // be RTSP; leaving either out is refused.
    const std::string kind = TextAt(call, {"StreamSetup", "Stream"});
    const std::string protocol = TextAt(call, {"StreamSetup", "Transport", "Protocol"});
    if (kind != "RTP-Unicast" || protocol != "RTSP")
        return InvalidArgumentReply("ter:InvalidStreamSetup", "only RTP-Unicast over RTSP is offered");
    return ResponseReply("trt", "GetStreamUri",
                         "<trt:MediaUri>" + TextElement("tt:Uri", uri) +
                             "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
                             "<tt:InvalidAfterReboot>false</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout>"
                             "</trt:MediaUri>");
}

// The stream a call names by ConfigurationToken or ProfileToken; `fallback` when it names none.
std::optional<size_t> namedStream(const TiXmlElement* call, std::optional<size_t> fallback, std::string& unknown)
{
    // ConfigurationToken wins when both tokens are given, and `unknown` receives whichever token
    // was tried so the caller can name it. For example, ConfigurationToken "Profile_Sub" gives
    // nullopt, because it is looked up among encoder tokens, not profile tokens.
    const std::string configuration = TextAt(call, {"ConfigurationToken"});
    const std::string profile = TextAt(call, {"ProfileToken"});
    if (!configuration.empty()) {
        unknown = configuration;
        return streamByToken(configuration, EncoderToken);
    }
    if (!profile.empty()) {
        unknown = profile;
        return streamByToken(profile, ProfileToken);
    }
    return fallback;
}

OnvifReply getEncoderConfigurations(const Dialect& d, const VirtualCamera& camera, const TiXmlElement* call)
{
    const OnvifSettings& settings = camera.state().onvif;
    std::string unknown;
    // Only Media2 filters by token; Media always lists every H.264 encoder. A filter that resolves
    // to no stream becomes NoConfig naming the token.
    const bool filtered = d.media2() && (!TextAt(call, {"ConfigurationToken"}).empty() || !TextAt(call, {"ProfileToken"}).empty());
    const std::optional<size_t> only = filtered ? namedStream(call, std::nullopt, unknown) : std::nullopt;
    if (filtered && !only)
        return noConfig(unknown);
    // The element is trt:Configurations or tr2:Configurations, after the dialect's prefix.
    const std::string element = std::string(d.prefix) + ":Configurations";
    std::string inner;
    for (size_t stream = 0; stream < StreamCount; ++stream)
        if ((!only || *only == stream) && shown(d, settings.encoders[stream]))
            inner += encoder(d, element.c_str(), stream, settings.encoders[stream]);
    return ResponseReply(d.prefix, "GetVideoEncoderConfigurations", inner);
}

OnvifReply getEncoderConfiguration(const Dialect& d, const VirtualCamera& camera, const TiXmlElement* call)
{
    // The dispatcher sends only Media here, so the element is always trt:Configuration. A stream
    // whose encoder is not H.264 is reported as NoConfig, just like an unknown token.
    const std::string token = TextAt(call, {"ConfigurationToken"});
    const std::optional<size_t> stream = streamByToken(token, EncoderToken);
    if (!stream || !shown(d, camera.state().onvif.encoders[*stream]))
        return noConfig(token);
    return ResponseReply(d.prefix, "GetVideoEncoderConfiguration",
                         encoder(d, "trt:Configuration", *stream, camera.state().onvif.encoders[*stream]));
}

// Joins with single spaces, e.g. {"Baseline","Main"} gives "Baseline Main"; an empty vector gives
// an empty string.
std::string joined(const std::vector<std::string>& values)
{
    std::string text;
    for (const std::string& v : values)
        text += (text.empty() ? "" : " ") + v;
    return text;
}

OnvifReply getEncoderOptions(const Dialect& d, const VirtualCamera& camera, const TiXmlElement* call)
{
    std::string unknown;
    // With neither token given, the options describe the main stream.
    const std::optional<size_t> stream = namedStream(call, MainStream, unknown);
    if (!stream)
        return noConfig(unknown);
    const EncoderOptions o = OptionsFor(camera.state().onvif, *stream);
    std::string sizes;
    for (VideoSize size : o.sizes)
        sizes += "<tt:ResolutionsAvailable>" + TextElement("tt:Width", num(size.width)) +
                 TextElement("tt:Height", num(size.height)) + "</tt:ResolutionsAvailable>";
    if (d.media2()) {
        std::string rates;
        // Rates run from max down to min, e.g. min 1 and max 3 give "3 2 1"; if min exceeds max
        // the list is empty.
        for (int rate = o.frameRate.max; rate >= o.frameRate.min; --rate)
            rates += (rates.empty() ? "" : " ") + num(rate);
        std::string inner;
        // One Options element per codec; H.264 and H.265 share sizes, ranges and rates and differ
        // only in their profile lists.
        for (VideoCodec codec : {VideoCodec::H264, VideoCodec::H265})
            inner += "<tr2:Options GovLengthRange=\"" + num(o.govLength.min) + " " + num(o.govLength.max) +
                     "\" FrameRatesSupported=\"" + rates + "\" ProfilesSupported=\"" +
                     joined(codec == VideoCodec::H265 ? o.h265Profiles : o.h264Profiles) +
                     "\" ConstantBitRateSupported=\"false\">" + TextElement("tt:Encoding", CodecName(codec)) +
                     range("tt:QualityRange", o.quality) + sizes + range("tt:BitrateRange", o.bitrateKbps) +
                     "</tr2:Options>";
        return ResponseReply("tr2", "GetVideoEncoderConfigurationOptions", inner);
    }
    // Media describes H.264 only, and its EncodingIntervalRange is fixed at 1..1 to match the
    // EncodingInterval that encoder() writes. The same block appears again inside Extension, there
    // with a BitrateRange added.
    std::string h264 = sizes + range("tt:GovLengthRange", o.govLength) + range("tt:FrameRateRange", o.frameRate) +
                       range("tt:EncodingIntervalRange", {1, 1});
    for (const std::string& profile : o.h264Profiles)
        h264 += TextElement("tt:H264ProfilesSupported", profile);
    return ResponseReply("trt", "GetVideoEncoderConfigurationOptions",
                         "<trt:Options>" + range("tt:QualityRange", o.quality) + "<tt:H264>" + h264 +
                             "</tt:H264><tt:Extension><tt:H264>" + h264 + range("tt:BitrateRange", o.bitrateKbps) +
                             "</tt:H264></tt:Extension></trt:Options>");
}

// A whole number in the text (a quality may come as "3.0"); false for anything else.
bool wholeNumber(const std::string& text, int& out)
{
    // strtod must consume the whole text, so "3.0" gives 3 while "3.5" and "3x" fail. Infinities
    // and NaN fail isfinite, and magnitudes above 1e9 are refused so the cast to int cannot
    // overflow.
    if (text.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value != std::floor(value) ||
        std::fabs(value) > 1e9)
        return false;
    out = static_cast<int>(value);
    return true;
}

// A value the request gives replaces the current one; a missing element keeps it.
bool takeNumber(const TiXmlElement* parent, std::initializer_list<std::string_view> path, int& value)
{
    // An absent element or empty text leaves the value unchanged and counts as success.
    const std::string text = TextAt(parent, path);
    return text.empty() || wholeNumber(text, value);
}

OnvifReply setEncoder(const Dialect& d, VirtualCamera& camera, const TiXmlElement* call)
{
    // Without a Configuration element the token is empty and noConfig returns before configuration
    // is dereferenced further down.
    const TiXmlElement* configuration = ChildNamed(call, "Configuration");
    const std::string token = configuration && configuration->Attribute("token") ? configuration->Attribute("token") : "";
    const std::optional<size_t> stream = streamByToken(token, EncoderToken);
    // Edits a copy, so any refusal below leaves the camera's settings untouched.
    OnvifSettings settings = camera.state().onvif;
    if (!stream || !shown(d, settings.encoders[*stream]))
        return noConfig(token);
    VideoEncoderSettings e = settings.encoders[*stream];
    const auto refuse = [](const std::string& reason) { return InvalidArgumentReply("ter:ConfigModify", reason); };
    const std::string encoding = TextAt(configuration, {"Encoding"});
    // An empty Encoding keeps the current codec; otherwise ParseCodec must recognise it and writes
    // it into e.codec.
    if (!encoding.empty() && !ParseCodec(encoding, e.codec))
        return refuse("encoding " + encoding + " is not offered");
    // Checked after parsing, so Media refuses both a request for H.265 and an edit of a stream
    // that is already H.265.
    if (!d.media2() && e.codec != VideoCodec::H264)
        return refuse("H.265 is set through Media2");
    // The && chain stops at the first bad value; the partly updated copy is thrown away on
    // refusal.
    bool numbers = takeNumber(configuration, {"Resolution", "Width"}, e.size.width) &&
                   takeNumber(configuration, {"Resolution", "Height"}, e.size.height) &&
                   takeNumber(configuration, {"Quality"}, e.quality) &&
                   takeNumber(configuration, {"RateControl", "FrameRateLimit"}, e.frameRate) &&
                   takeNumber(configuration, {"RateControl", "BitrateLimit"}, e.bitrateKbps);
    std::string profile;
    if (d.media2()) {
        // Media2 takes GovLength and Profile from attributes of Configuration, while Media takes
        // them from elements under H264.
        if (const char* gov = configuration->Attribute("GovLength"))
            numbers = numbers && wholeNumber(gov, e.govLength);
        if (const char* p = configuration->Attribute("Profile"))
            profile = p;
    } else {
        numbers = numbers && takeNumber(configuration, {"H264", "GovLength"}, e.govLength);
        profile = TextAt(configuration, {"H264", "H264Profile"});
    }
    if (!numbers)
        return refuse("a value is not a whole number");
    // A missing profile keeps the current one, except that a switch to H.265 sets "Main"; e.g. an
    // H.264 stream moved to H.265 without a Profile becomes Main.
    if (!profile.empty())
        e.profile = profile;
    else if (e.codec == VideoCodec::H265)
        e.profile = "Main"; // switched to H.265 without a profile: its only one
    // CheckEncoder returns a non-empty reason when a value lies outside this stream's options, and
    // that reason is sent back verbatim.
    if (const std::string wrong = CheckEncoder(OptionsFor(settings, *stream), e); !wrong.empty())
        return refuse(wrong);
    settings.encoders[*stream] = e;
    // The whole settings object is stored, with only this stream's encoder changed.
    camera.setOnvifSettings(settings);
    return ResponseReply(d.prefix, "SetVideoEncoderConfiguration");
}

} // namespace

// Any stream other than MainStream gets the sub names, so the two tokens cover every index.
const char* ProfileToken(size_t stream) { return stream == MainStream ? "Profile_Main" : "Profile_Sub"; }
const char* EncoderToken(size_t stream) { return stream == MainStream ? "VideoEncoder_Main" : "VideoEncoder_Sub"; }

std::string MediaCapabilities(const OnvifEndpoints& endpoints)
{
    // States RTP over TCP and RTSP over TCP as supported and multicast as not, in line with the
    // NoMulticast block in every configuration.
    return "<tt:Media>" + TextElement("tt:XAddr", endpoints.mediaUrl) +
           "<tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast><tt:RTP_TCP>true</tt:RTP_TCP>"
           "<tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities></tt:Media>";
}

std::string MediaServiceEntries(const OnvifEndpoints& endpoints)
{
    // Each entry advertises its own namespace and XAddr, and both report version 2.60.
    const auto entry = [](const char* ns, const std::string& url) {
        return std::string("<tds:Service>") + TextElement("tds:Namespace", ns) + TextElement("tds:XAddr", url) +
               "<tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>";
    };
    return entry("http://www.onvif.org/ver10/media/wsdl", endpoints.mediaUrl) +
           entry("http://www.onvif.org/ver20/media/wsdl", endpoints.media2Url);
}

OnvifReply AnswerMediaCall(VirtualCamera& camera, NonceLedger& nonces, const SoapMessage& request, MediaVersion version,
                           const OnvifEndpoints& endpoints, uint32_t now)
{
    // A reply from AdmitCall ends the call before any of the request or the camera is read.
    if (std::optional<OnvifReply> refused = AdmitCall(camera, nonces, request, false, now))
        return *refused;
    const Dialect d{version, version == MediaVersion::Media2 ? "tr2" : "trt"};
    const std::string& action = request.action();
    const TiXmlElement* call = request.actionElement();
    if (action == "GetProfiles")
        return getProfiles(d, camera, call);
    if (action == "GetStreamUri")
        return getStreamUri(d, call, endpoints);
    if (action == "GetVideoEncoderConfigurations")
        return getEncoderConfigurations(d, camera, call);
    // Only Media answers GetVideoEncoderConfiguration; in Media2 the action falls through to the
    // OSD handler and then to the fault below.
    if (action == "GetVideoEncoderConfiguration" && !d.media2())
        return getEncoderConfiguration(d, camera, call);
    if (action == "GetVideoEncoderConfigurationOptions")
        return getEncoderOptions(d, camera, call);
    if (action == "SetVideoEncoderConfiguration")
        return setEncoder(d, camera, call);
    // OSD actions are answered with the same dialect prefix as the media calls.
    if (std::optional<OnvifReply> reply = AnswerOsdCall(camera, action, call, d.prefix))
        return *reply;
    // Anything left over becomes an HTTP 500 env:Receiver fault with subcode
    // ter:ActionNotSupported, naming the service and the action.
    return FaultReply({500, "env:Receiver", "ter:ActionNotSupported", {},
                       std::string(d.media2() ? "the media2 service" : "the media service") + " has no " + action});
}

} // namespace vx::camsim

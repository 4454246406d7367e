/*
 * Turns the SOAP Body content of each media reply into the shared media structs, reading the Media
 * (ver10) or Media2 (ver20) layout as the version says. Each public reader first checks with
 * expectResponse that the element is the operation's Response in that service's namespace, then
 * walks it with the Child, Children and Descend helpers, taking most inner fields from the schema
 * (tt) namespace. Numbers go through numberOf, so a missing or unreadable number becomes a
 * fallback rather than an error. Beyond the response check, a read fails with UnexpectedReply only
 * where a token, the URI, an encoder configuration or an options element is absent.
 */
#include "sdk/onvif/MediaReplies.h"

#include "sdk/onvif/MediaMessages.h"
#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlTree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vx::onvif {
namespace {

// Every reply fault this file reports is an UnexpectedReply carrying the given explanation.
OnvifError unexpected(std::string what) { return MakeError(OnvifStatus::UnexpectedReply, std::move(what)); }

// An OnvifResult holding only the error and a default value, so any reader can pass on an error it
// received under its own result type.
template <class T>
OnvifResult<T> failed(OnvifError error)
{
    OnvifResult<T> result;
    result.error = std::move(error);
    return result;
}

// Builds the expected local name, e.g. GetProfiles becomes GetProfilesResponse, and checks it in
// the version's namespace; on a match it returns the default-constructed error, which callers test
// with ok().
OnvifError expectResponse(MediaVersion version, pugi::xml_node response, const char* operation)
{
    const std::string name = std::string(operation) + "Response";
    if (!IsElement(response, MediaNamespace(version), name))
        return unexpected("expected " + std::string(MediaPrefix(version)) + ":" + name + ", got " +
                          (response ? std::string(response.name()) : std::string("an empty body")));
    return {};
}

// An xs:int, or an xs:float rounded (qualities and frame rates come either way); fallback otherwise.
int numberOf(std::string_view text, int fallback = 0)
{
    int value = 0;
    // The fast path takes only text that is a whole int from first to last character, e.g. "25";
    // "25.0" or empty text falls through to the floating-point parse.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty())
        return value;
    // strtod needs a terminated string, hence the copy, and the whole copy must be consumed for
    // the value to count.
    const std::string copy(text);
    char* stop = nullptr;
    const double real = std::strtod(copy.c_str(), &stop);
    // Infinite, NaN and values beyond 2e9 in size are refused so the cast to int cannot overflow;
    // e.g. "12.6" rounds to 13 and "abc" gives the fallback.
    if (copy.empty() || stop != copy.c_str() + copy.size() || !std::isfinite(real) || std::fabs(real) > 2e9)
        return fallback;
    return static_cast<int>(std::lround(real));
}

std::string schemaText(pugi::xml_node parent, const char* local) { return TrimmedText(Child(parent, ns::Schema, local)); }
// A child with no readable number reads 0, numberOf's default fallback.
int schemaInt(pugi::xml_node parent, const char* local) { return numberOf(schemaText(parent, local)); }

VideoResolution resolutionOf(pugi::xml_node element)
{
    return {schemaInt(element, "Width"), schemaInt(element, "Height")};
}

// A Min or Max with no readable number reads 0.
IntRange rangeOf(pugi::xml_node element) { return {schemaInt(element, "Min"), schemaInt(element, "Max")}; }

// "1 250" or "25 20 15 1": the smallest and largest number of a list attribute.
IntRange listRange(std::string_view list)
{
    // The range stays {0, 0} when no item is a non-negative number.
    IntRange range;
    bool any = false;
    size_t at = 0;
    while (at < list.size()) {
        // find gives npos after the last space; clamping it to the size lets the final item be
        // read.
        const size_t end = std::min(list.find(' ', at), list.size());
        // Empty items from repeated or leading spaces are skipped.
        if (end > at) {
            // The -1 fallback marks unreadable items, which are ignored like negative ones; e.g.
            // "25 20 15 1" gives {1, 25}.
            const int value = numberOf(list.substr(at, end - at), -1);
            if (value >= 0) {
                range.min = any ? std::min(range.min, value) : value;
                range.max = any ? std::max(range.max, value) : value;
                any = true;
            }
        }
        // After the last item this steps past the size and ends the loop.
        at = end + 1;
    }
    return range;
}

// Splits on spaces as listRange does and drops empty items, so "Main  High" gives two words.
std::vector<std::string> words(std::string_view list)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < list.size()) {
        const size_t end = std::min(list.find(' ', at), list.size());
        if (end > at)
            out.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::vector<std::string> texts(pugi::xml_node parent, const char* local)
{
    std::vector<std::string> out;
    for (const pugi::xml_node element : Children(parent, ns::Schema, local))
        out.push_back(TrimmedText(element));
    return out;
}

// Every ResolutionsAvailable entry in reply order, duplicates kept.
std::vector<VideoResolution> resolutions(pugi::xml_node parent)
{
    std::vector<VideoResolution> out;
    for (const pugi::xml_node element : Children(parent, ns::Schema, "ResolutionsAvailable"))
        out.push_back(resolutionOf(element));
    return out;
}

// The fields both encoder configurations share.
VideoEncoderConfig commonEncoder(pugi::xml_node element)
{
    VideoEncoderConfig c;
    // A missing token attribute gives an empty string; encoders rejects that, while a profile's
    // embedded encoder is kept regardless.
    c.token = element.attribute("token").value();
    c.name = schemaText(element, "Name");
    c.useCount = schemaInt(element, "UseCount");
    // The raw name is kept beside the parsed enum, so an encoding parsed as Other still shows what
    // the device wrote.
    c.encodingName = schemaText(element, "Encoding");
    c.encoding = ParseVideoEncoding(c.encodingName);
    c.resolution = resolutionOf(Child(element, ns::Schema, "Resolution"));
    c.quality = schemaInt(element, "Quality");
    // Frame rate limit and bit rate both sit inside RateControl.
    const pugi::xml_node rate = Child(element, ns::Schema, "RateControl");
    c.frameRateLimit = schemaInt(rate, "FrameRateLimit");
    c.bitrateKbps = schemaInt(rate, "BitrateLimit");
    return c;
}

VideoEncoderConfig encoderOf(MediaVersion version, pugi::xml_node element)
{
    VideoEncoderConfig c = commonEncoder(element);
    // Media2 carries GovLength and Profile as attributes of the configuration and has no
    // EncodingInterval, which keeps the struct's default of 1.
    if (version == MediaVersion::Media2) {
        c.govLength = numberOf(element.attribute("GovLength").value());
        c.profile = element.attribute("Profile").value();
        return c;
    }
    // Media keeps the interval inside RateControl; without a readable number it falls back to 1.
    c.encodingInterval = numberOf(schemaText(Child(element, ns::Schema, "RateControl"), "EncodingInterval"), 1);
    const pugi::xml_node h264 = Child(element, ns::Schema, "H264");
    const pugi::xml_node mpeg4 = Child(element, ns::Schema, "MPEG4");
    // Media nests GOV length and profile in a per-codec element, and H264 is preferred over MPEG4
    // when both are present.
    c.govLength = schemaInt(h264 ? h264 : mpeg4, "GovLength");
    c.profile = h264 ? schemaText(h264, "H264Profile") : schemaText(mpeg4, "Mpeg4Profile");
    return c;
}

// Each child `local` of the response in the service's namespace, read as an encoder; none
// without a token is taken.
OnvifResult<std::vector<VideoEncoderConfig>> encoders(MediaVersion version, pugi::xml_node response, const char* local)
{
    OnvifResult<std::vector<VideoEncoderConfig>> result;
    for (const pugi::xml_node element : Children(response, MediaNamespace(version), local)) {
        VideoEncoderConfig c = encoderOf(version, element);
        if (c.token.empty())
            return failed<std::vector<VideoEncoderConfig>>(unexpected("video encoder configuration without a token"));
        result.value.push_back(std::move(c));
    }
    return result;
}

OsdConfig osdOf(pugi::xml_node element)
{
    // Each field is assigned from the reply, so the struct's defaults Text, UpperLeft and Plain do
    // not carry over into an overlay read here.
    OsdConfig osd;
    osd.token = element.attribute("token").value();
    osd.videoSourceConfigToken = schemaText(element, "VideoSourceConfigurationToken");
    osd.type = schemaText(element, "Type");
    osd.position = TrimmedText(Descend(element, {{ns::Schema, "Position"}, {ns::Schema, "Type"}}));
    const pugi::xml_node text = Child(element, ns::Schema, "TextString");
    osd.textType = schemaText(text, "Type");
    // The overlay's text as written: blanks inside a title belong to it.
    osd.plainText = Child(text, ns::Schema, "PlainText").child_value();
    return osd;
}

} // namespace

OnvifResult<std::vector<MediaProfile>> ReadProfiles(MediaVersion version, pugi::xml_node response)
{
    if (OnvifError error = expectResponse(version, response, "GetProfiles"); !error.ok())
        return failed<std::vector<MediaProfile>>(std::move(error));
    const char* service = MediaNamespace(version);
    OnvifResult<std::vector<MediaProfile>> result;
    // Profiles stay in reply order, which PickStreamProfiles relies on to take the first as the
    // main stream.
    for (const pugi::xml_node element : Children(response, service, "Profiles")) {
        MediaProfile profile;
        profile.token = element.attribute("token").value();
        profile.fixed = ParseXsBoolean(element.attribute("fixed").value(), false);
        pugi::xml_node source, encoder;
        // Media2 nests Name and the configurations in its own namespace under Configurations;
        // Media puts them straight under the profile in tt.
        if (version == MediaVersion::Media2) {
            profile.name = TrimmedText(Child(element, service, "Name"));
            const pugi::xml_node configurations = Child(element, service, "Configurations");
            source = Child(configurations, service, "VideoSource");
            encoder = Child(configurations, service, "VideoEncoder");
        } else {
            profile.name = schemaText(element, "Name");
            source = Child(element, ns::Schema, "VideoSourceConfiguration");
            encoder = Child(element, ns::Schema, "VideoEncoderConfiguration");
        }
        profile.videoSourceConfigToken = source.attribute("token").value();
        profile.videoSourceToken = schemaText(source, "SourceToken");
        // The encoder stays empty when the profile carries none, and its token is not checked
        // here, unlike in encoders.
        if (encoder)
            profile.videoEncoder = encoderOf(version, encoder);
        // The token is checked after parsing, and one tokenless profile fails the whole list.
        if (profile.token.empty())
            return failed<std::vector<MediaProfile>>(unexpected("profile without a token"));
        result.value.push_back(std::move(profile));
    }
    return result;
}

OnvifResult<std::string> ReadStreamUri(MediaVersion version, pugi::xml_node response)
{
    if (OnvifError error = expectResponse(version, response, "GetStreamUri"); !error.ok())
        return failed<std::string>(std::move(error));
    // Media2 puts Uri straight under the response in its namespace; Media wraps it as MediaUri in
    // trt with Uri in tt.
    const std::string uri = version == MediaVersion::Media2
                                ? TrimmedText(Child(response, ns::Media2, "Uri"))
                                : TrimmedText(Descend(response, {{ns::Media, "MediaUri"}, {ns::Schema, "Uri"}}));
    if (uri.empty())
        return failed<std::string>(unexpected("GetStreamUri without a Uri"));
    return {{}, uri};
}

OnvifResult<std::vector<VideoEncoderConfig>> ReadVideoEncoderConfigurations(MediaVersion version, pugi::xml_node response)
{
    if (OnvifError error = expectResponse(version, response, "GetVideoEncoderConfigurations"); !error.ok())
        return failed<std::vector<VideoEncoderConfig>>(std::move(error));
    return encoders(version, response, "Configurations");
}

OnvifResult<VideoEncoderConfig> ReadVideoEncoderConfiguration(MediaVersion version, pugi::xml_node response)
{
    OnvifResult<std::vector<VideoEncoderConfig>> all;
    // Media2 has no singular operation, so its plural reply is read and the first entry taken;
    // Media reads its single Configuration element through the same encoders helper.
    if (version == MediaVersion::Media2) {
        all = ReadVideoEncoderConfigurations(version, response);
    } else if (OnvifError error = expectResponse(version, response, "GetVideoEncoderConfiguration"); !error.ok()) {
        all.error = std::move(error);
    } else {
        all = encoders(version, response, "Configuration");
    }
    if (!all.ok())
        return failed<VideoEncoderConfig>(std::move(all.error));
    // An empty result is an error here, although the plural reader accepts one.
    if (all.value.empty())
        return failed<VideoEncoderConfig>(unexpected("no video encoder configuration in the reply"));
    return {{}, std::move(all.value.front())};
}

OnvifResult<std::vector<VideoEncoderOptions>> ReadVideoEncoderOptions(MediaVersion version, pugi::xml_node response)
{
    if (OnvifError error = expectResponse(version, response, "GetVideoEncoderConfigurationOptions"); !error.ok())
        return failed<std::vector<VideoEncoderOptions>>(std::move(error));
    OnvifResult<std::vector<VideoEncoderOptions>> result;
    // Media2 gives one Options element per encoding, with GOV lengths, frame rates and profiles as
    // space-separated attributes.
    if (version == MediaVersion::Media2) {
        for (const pugi::xml_node element : Children(response, ns::Media2, "Options")) {
            VideoEncoderOptions o;
            o.encoding = ParseVideoEncoding(schemaText(element, "Encoding"));
            o.resolutions = resolutions(element);
            o.quality = rangeOf(Child(element, ns::Schema, "QualityRange"));
            o.bitrateKbps = rangeOf(Child(element, ns::Schema, "BitrateRange"));
            // GovLengthRange is a pair and FrameRatesSupported a list; listRange reduces either to
            // its smallest and largest value.
            o.govLength = listRange(element.attribute("GovLengthRange").value());
            o.frameRate = listRange(element.attribute("FrameRatesSupported").value());
            o.profiles = words(element.attribute("ProfilesSupported").value());
            result.value.push_back(std::move(o));
        }
        return result;
    }
    // Media gives one Options element with a child per codec and one shared quality range; only
    // H264 and JPEG entries are produced, H264 first when both exist.
    const pugi::xml_node options = Child(response, ns::Media, "Options");
    if (!options)
        return failed<std::vector<VideoEncoderOptions>>(unexpected("no Options"));
    const IntRange quality = rangeOf(Child(options, ns::Schema, "QualityRange"));
    if (const pugi::xml_node h264 = Child(options, ns::Schema, "H264")) {
        VideoEncoderOptions o;
        o.encoding = VideoEncoding::H264;
        o.quality = quality;
        o.resolutions = resolutions(h264);
        o.govLength = rangeOf(Child(h264, ns::Schema, "GovLengthRange"));
        o.frameRate = rangeOf(Child(h264, ns::Schema, "FrameRateRange"));
        o.profiles = texts(h264, "H264ProfilesSupported");
        // The bit rates are told only in the extension's H264 options.
        o.bitrateKbps = rangeOf(Descend(options, {{ns::Schema, "Extension"}, {ns::Schema, "H264"}, {ns::Schema, "BitrateRange"}}));
        result.value.push_back(std::move(o));
    }
    if (const pugi::xml_node jpeg = Child(options, ns::Schema, "JPEG")) {
        VideoEncoderOptions o;
        o.encoding = VideoEncoding::Jpeg;
        o.quality = quality;
        o.resolutions = resolutions(jpeg);
        o.frameRate = rangeOf(Child(jpeg, ns::Schema, "FrameRateRange"));
        result.value.push_back(std::move(o));
    }
    return result;
}

OnvifResult<std::vector<OsdConfig>> ReadOsds(MediaVersion version, pugi::xml_node response)
{
    if (OnvifError error = expectResponse(version, response, "GetOSDs"); !error.ok())
        return failed<std::vector<OsdConfig>>(std::move(error));
    OnvifResult<std::vector<OsdConfig>> result;
    // A tokenless overlay fails the whole list; a reply with no overlays succeeds with an empty
    // list.
    for (const pugi::xml_node element : Children(response, MediaNamespace(version), "OSDs")) {
        OsdConfig osd = osdOf(element);
        if (osd.token.empty())
            return failed<std::vector<OsdConfig>>(unexpected("overlay without a token"));
        result.value.push_back(std::move(osd));
    }
    return result;
}

OnvifResult<OsdOptions> ReadOsdOptions(MediaVersion version, pugi::xml_node response)
{
    if (OnvifError error = expectResponse(version, response, "GetOSDOptions"); !error.ok())
        return failed<OsdOptions>(std::move(error));
    const pugi::xml_node options = Child(response, MediaNamespace(version), "OSDOptions");
    if (!options)
        return failed<OsdOptions>(unexpected("no OSDOptions"));
    OnvifResult<OsdOptions> result;
    OsdOptions& o = result.value;
    // The three limits are attributes of MaximumNumberOfOSDs; an absent one reads 0.
    const pugi::xml_node maximum = Child(options, ns::Schema, "MaximumNumberOfOSDs");
    o.maxTotal = numberOf(maximum.attribute("Total").value());
    o.maxPlainText = numberOf(maximum.attribute("PlainText").value());
    o.maxDateAndTime = numberOf(maximum.attribute("DateAndTime").value());
    o.types = texts(options, "Type");
    o.positions = texts(options, "PositionOption");
    const pugi::xml_node text = Child(options, ns::Schema, "TextOption");
    o.textTypes = texts(text, "Type");
    // MaxTextLength sits in TextOption's Extension under the OsdTextLength namespace rather than
    // tt, and reads 0 when no number is found.
    o.maxTextLength = numberOf(TrimmedText(Descend(text, {{ns::Schema, "Extension"}, {ns::OsdTextLength, "MaxTextLength"}})));
    return result;
}

OnvifResult<std::string> ReadCreateOsd(MediaVersion version, pugi::xml_node response)
{
    if (OnvifError error = expectResponse(version, response, "CreateOSD"); !error.ok())
        return failed<std::string>(std::move(error));
    // The new token is element text in the service's namespace, not an attribute as in the other
    // replies.
    std::string token = TrimmedText(Child(response, MediaNamespace(version), "OSDToken"));
    if (token.empty())
        return failed<std::string>(unexpected("CreateOSD without an OSDToken"));
    return {{}, std::move(token)};
}

// Only the response element's name is checked; whatever it contains is ignored.
OnvifError ReadMediaEmptyResponse(MediaVersion version, pugi::xml_node response, const char* operation)
{
    return expectResponse(version, response, operation);
}

} // namespace vx::onvif

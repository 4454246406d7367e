/*
 * Builds SOAP body requests for the Media and Media2 services. Each public function chooses
 * namespace and prefix by MediaVersion and hands inner XML to request, which wraps it in the
 * operation element and forms the action as namespace, slash, operation. Set and Create builders
 * first check their input and return InvalidArgument instead of a request. Text and attribute
 * values pass through XmlEscape; element names are fixed strings.
 */
#include "sdk/onvif/MediaMessages.h"

#include "sdk/onvif/OnvifNamespaces.h"
#include "sdk/onvif/XmlEscape.h"

namespace vx::onvif {
namespace {

// Only the text is escaped; the name is inserted as given.
std::string element(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + XmlEscape(text) + "</" + name + ">";
}

// <p:OPERATION xmlns:p="...">inner</p:OPERATION>
DeviceRequest request(MediaVersion version, const char* operation, const std::string& inner = {})
{
    // For Media2 and "GetProfiles" the action is ns::Media2 + "/GetProfiles" and the body is
    // <tr2:GetProfiles xmlns:tr2="..."> with the inner XML, then </tr2:GetProfiles>.
    const std::string prefix = MediaPrefix(version);
    const std::string name = prefix + ":" + operation;
    return DeviceRequest{std::string(MediaNamespace(version)) + "/" + operation,
                         "<" + name + " xmlns:" + prefix + "=\"" + MediaNamespace(version) + "\">" + inner + "</" +
                             name + ">"};
}

// A token child in the service's namespace.
std::string tokenElement(MediaVersion version, const char* name, const std::string& token)
{
    // For Media1 and "ProfileToken" this gives <trt:ProfileToken>token</trt:ProfileToken>.
    return element(std::string(MediaPrefix(version)) + ":" + name, token);
}

// Builds a failed OnvifResult of any type with InvalidArgument and the given message.
template <class T>
OnvifResult<T> invalid(std::string message)
{
    OnvifResult<T> result;
    result.error = MakeError(OnvifStatus::InvalidArgument, std::move(message));
    return result;
}

std::string number(int value) { return std::to_string(value); }

// The configuration's elements as Media writes them (tt:VideoEncoderConfiguration), in the
// schema's order.
std::string media1Encoder(const VideoEncoderConfig& c)
{
    // The encoding is written as H264 without reading c.encoding, which
    // SetVideoEncoderConfigurationRequest has already limited to H264 for Media1. Multicast and
    // session timeout are fixed values not taken from c, and ForcePersistence follows
    // Configuration as its sibling.
    return "<trt:Configuration token=\"" + XmlEscape(c.token) + "\">" + element("tt:Name", c.name) +
           element("tt:UseCount", number(c.useCount)) + element("tt:Encoding", "H264") + "<tt:Resolution>" +
           element("tt:Width", number(c.resolution.width)) + element("tt:Height", number(c.resolution.height)) +
           "</tt:Resolution>" + element("tt:Quality", number(c.quality)) + "<tt:RateControl>" +
           element("tt:FrameRateLimit", number(c.frameRateLimit)) +
           element("tt:EncodingInterval", number(c.encodingInterval)) + element("tt:BitrateLimit", number(c.bitrateKbps)) +
           "</tt:RateControl><tt:H264>" + element("tt:GovLength", number(c.govLength)) +
           element("tt:H264Profile", c.profile) +
           "</tt:H264><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>0.0.0.0</tt:IPv4Address>"
           "</tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>"
           "<tt:SessionTimeout>PT60S</tt:SessionTimeout></trt:Configuration>"
           "<trt:ForcePersistence>true</trt:ForcePersistence>";
}

// tt:VideoEncoder2Configuration: GOP length and profile are attributes there.
std::string media2Encoder(const VideoEncoderConfig& c)
{
    // GovLength is always written; Profile only when it is not empty.
    std::string attributes = " token=\"" + XmlEscape(c.token) + "\" GovLength=\"" + number(c.govLength) + "\"";
    if (!c.profile.empty())
        attributes += " Profile=\"" + XmlEscape(c.profile) + "\"";
    // Quality follows RateControl here, while the Media1 form puts it before; the encoding name
    // comes from c.encoding.
    return "<tr2:Configuration" + attributes + ">" + element("tt:Name", c.name) +
           element("tt:UseCount", number(c.useCount)) + element("tt:Encoding", VideoEncodingName(c.encoding)) +
           "<tt:Resolution>" + element("tt:Width", number(c.resolution.width)) +
           element("tt:Height", number(c.resolution.height)) + "</tt:Resolution><tt:RateControl>" +
           element("tt:FrameRateLimit", number(c.frameRateLimit)) + element("tt:BitrateLimit", number(c.bitrateKbps)) +
           "</tt:RateControl>" + element("tt:Quality", number(c.quality)) + "</tr2:Configuration>";
}

std::string osdElement(MediaVersion version, const OsdConfig& osd, bool withToken)
{
    std::string text = element("tt:Type", osd.textType);
    // A PlainText element is added only for the Plain text type; other types carry just their
    // Type.
    if (osd.textType == "Plain")
        text += element("tt:PlainText", osd.plainText);
    const std::string name = std::string(MediaPrefix(version)) + ":OSD";
    return "<" + name + (withToken ? " token=\"" + XmlEscape(osd.token) + "\"" : std::string()) + ">" +
           element("tt:VideoSourceConfigurationToken", osd.videoSourceConfigToken) + element("tt:Type", osd.type) +
           "<tt:Position>" + element("tt:Type", osd.position) + "</tt:Position><tt:TextString>" + text +
           "</tt:TextString></" + name + ">";
}

} // namespace

const char* MediaNamespace(MediaVersion version) { return version == MediaVersion::Media2 ? ns::Media2 : ns::Media; }
const char* MediaPrefix(MediaVersion version) { return version == MediaVersion::Media2 ? "tr2" : "trt"; }

DeviceRequest GetProfilesRequest(MediaVersion version)
{
    // Media2 adds a Type element with All; Media1 sends the operation with no children.
    return request(version, "GetProfiles", version == MediaVersion::Media2 ? "<tr2:Type>All</tr2:Type>" : "");
}

DeviceRequest GetStreamUriRequest(MediaVersion version, const std::string& profileToken)
{
    // Media2 names the protocol in one element; Media1 needs a StreamSetup block with stream and
    // transport.
    if (version == MediaVersion::Media2)
        return request(version, "GetStreamUri",
                       "<tr2:Protocol>RtspUnicast</tr2:Protocol>" + tokenElement(version, "ProfileToken", profileToken));
    return request(version, "GetStreamUri",
                   "<trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport><tt:Protocol>RTSP</tt:Protocol>"
                   "</tt:Transport></trt:StreamSetup>" +
                       tokenElement(version, "ProfileToken", profileToken));
}

DeviceRequest GetVideoEncoderConfigurationsRequest(MediaVersion version)
{
    return request(version, "GetVideoEncoderConfigurations");
}

DeviceRequest GetVideoEncoderConfigurationRequest(MediaVersion version, const std::string& configurationToken)
{
    // Media2 has no singular get, so the plural operation is sent with the token as a filter.
    return request(version,
                   version == MediaVersion::Media2 ? "GetVideoEncoderConfigurations" : "GetVideoEncoderConfiguration",
                   tokenElement(version, "ConfigurationToken", configurationToken));
}

DeviceRequest GetVideoEncoderConfigurationOptionsRequest(MediaVersion version, const std::string& configurationToken)
{
    // With an empty token no ConfigurationToken is sent.
    return request(version, "GetVideoEncoderConfigurationOptions",
                   configurationToken.empty() ? std::string()
                                              : tokenElement(version, "ConfigurationToken", configurationToken));
}

OnvifResult<DeviceRequest> SetVideoEncoderConfigurationRequest(MediaVersion version, const VideoEncoderConfig& config)
{
    // The token is checked first, then the encoding against what the chosen version can set.
    if (config.token.empty())
        return invalid<DeviceRequest>("no video encoder configuration token");
    if (version == MediaVersion::Media1 && config.encoding != VideoEncoding::H264)
        return invalid<DeviceRequest>(std::string("the media service sets H264 encoders only, not ") +
                                      VideoEncodingName(config.encoding));
    if (version == MediaVersion::Media2 && config.encoding != VideoEncoding::H264 &&
        config.encoding != VideoEncoding::H265)
        return invalid<DeviceRequest>("only H264 and H265 encoders are set");
    return {{}, request(version, "SetVideoEncoderConfiguration",
                        version == MediaVersion::Media2 ? media2Encoder(config) : media1Encoder(config))};
}

DeviceRequest GetOsdsRequest(MediaVersion version, const std::string& videoSourceConfigToken)
{
    // With an empty token no ConfigurationToken is sent.
    return request(version, "GetOSDs",
                   videoSourceConfigToken.empty()
                       ? std::string()
                       : tokenElement(version, "ConfigurationToken", videoSourceConfigToken));
}

DeviceRequest GetOsdOptionsRequest(MediaVersion version, const std::string& videoSourceConfigToken)
{
    return request(version, "GetOSDOptions", tokenElement(version, "ConfigurationToken", videoSourceConfigToken));
}

OnvifResult<DeviceRequest> SetOsdRequest(MediaVersion version, const OsdConfig& osd)
{
    // Set needs both tokens, while Create below needs only the video source configuration.
    if (osd.token.empty() || osd.videoSourceConfigToken.empty())
        return invalid<DeviceRequest>("an overlay needs its token and its video source configuration");
    return {{}, request(version, "SetOSD", osdElement(version, osd, true))};
}

OnvifResult<DeviceRequest> CreateOsdRequest(MediaVersion version, const OsdConfig& osd)
{
    if (osd.videoSourceConfigToken.empty())
        return invalid<DeviceRequest>("an overlay needs its video source configuration");
    // The token attribute is required by the schema; the device chooses the real one.
    OsdConfig created = osd;
    // A placeholder fills the required attribute when the caller has no token.
    if (created.token.empty())
        created.token = "new";
    return {{}, request(version, "CreateOSD", osdElement(version, created, true))};
}

DeviceRequest DeleteOsdRequest(MediaVersion version, const std::string& osdToken)
{
    // The token is sent as given, even when empty; no check is made here.
    return request(version, "DeleteOSD", tokenElement(version, "OSDToken", osdToken));
}

} // namespace vx::onvif

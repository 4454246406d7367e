// The media readers on replies written the way other devices write them: their own prefixes
// or a default namespace, floats where integers are usual, a reply of the other service, and
// the request bodies' checks before anything is sent.
#include "onvif/ReplyFixtures.h"
#include "sdk/onvif/DeviceSettings.h"
#include "sdk/onvif/MediaMessages.h"
#include "sdk/onvif/MediaReplies.h"
#include "sdk/onvif/SoapEnvelope.h"

#include <gtest/gtest.h>

namespace vx::onvif {
namespace {

namespace replies = test::onvif_replies;

// Wraps a body in the shared test envelope and parses it once at construction, so each test reads
// the reply's content element without repeating the envelope setup.
struct Reply {
    // Builds the envelope with replies::Envelope, whose root declares env, tds, tt and ter. Bodies
    // that use tt: without declaring it, like the OSD options below, rely on that.
    explicit Reply(const std::string& body) : parsed(ParseEnvelope(replies::Envelope(body))) {}
    // Returns the content node held in parsed. It makes no check of parsed.ok(), so what a caller
    // gets after a failed parse depends on ParseEnvelope.
    pugi::xml_node node() const { return parsed.value.content; }
    // The nodes that node() returns point into this result's tree, so a Reply must outlive them.
    OnvifResult<ParsedEnvelope> parsed;
};

// Media2 profiles with the service in a default namespace and the schema as "s:".
constexpr const char* Media2Profiles = R"(
<GetProfilesResponse xmlns="http://www.onvif.org/ver20/media/wsdl" xmlns:s="http://www.onvif.org/ver10/schema">
  <Profiles token="p0" fixed="true"><Name>Big</Name><Configurations>
    <VideoSource token="vs"><s:Name>vs</s:Name><s:SourceToken>src</s:SourceToken></VideoSource>
    <VideoEncoder token="e0" GovLength="60" Profile="Main"><s:Name>e0</s:Name><s:Encoding>H265</s:Encoding>
      <s:Resolution><s:Width>2560</s:Width><s:Height>1440</s:Height></s:Resolution>
      <s:RateControl ConstantBitRate="true"><s:FrameRateLimit>30.0</s:FrameRateLimit><s:BitrateLimit>6144</s:BitrateLimit></s:RateControl>
      <s:Quality>4.0</s:Quality></VideoEncoder></Configurations></Profiles>
  <Profiles token="p1"><Name>Tiny</Name><Configurations><VideoEncoder token="e1"><s:Encoding>H264</s:Encoding>
      <s:Resolution><s:Width>320</s:Width><s:Height>180</s:Height></s:Resolution></VideoEncoder></Configurations></Profiles>
  <Profiles token="p2"><Name>Mid</Name><Configurations><VideoEncoder token="e2"><s:Encoding>H264</s:Encoding>
      <s:Resolution><s:Width>640</s:Width><s:Height>360</s:Height></s:Resolution></VideoEncoder></Configurations></Profiles>
</GetProfilesResponse>)";

// The fixture declares the Media2 service as the default namespace and the schema under s. A
// lookup by the usual tr2 or tt prefixes would therefore find nothing, and reading must go by
// namespace URI.
TEST(OnvifMediaReplies, ProfilesReadByNamespaceWhateverThePrefix)
{
    const Reply reply(Media2Profiles);
    const auto profiles = ReadProfiles(MediaVersion::Media2, reply.node());
    ASSERT_TRUE(profiles.ok()) << profiles.error.describe();
    ASSERT_EQ(profiles.value.size(), 3u);
    const MediaProfile& big = profiles.value[0];
    EXPECT_TRUE(big.fixed);
    EXPECT_EQ(big.name, "Big");
    EXPECT_EQ(big.videoSourceConfigToken, "vs");
    EXPECT_EQ(big.videoSourceToken, "src");
    ASSERT_TRUE(big.videoEncoder);
    EXPECT_EQ(big.videoEncoder->encoding, VideoEncoding::H265);
    EXPECT_EQ(big.videoEncoder->resolution, (VideoResolution{2560, 1440}));
    // FrameRateLimit 30.0 and Quality 4.0 are written as floats and are expected to come back as
    // the integers 30 and 4.
    EXPECT_EQ(big.videoEncoder->frameRateLimit, 30);
    EXPECT_EQ(big.videoEncoder->quality, 4);
    // GovLength 60 is read from an attribute of VideoEncoder in this reply, not from a child
    // element.
    EXPECT_EQ(big.videoEncoder->govLength, 60);
    EXPECT_EQ(big.videoEncoder->bitrateKbps, 6144);
    // p1 is 320x180 = 57,600 pixels and p2 is 640x360 = 230,400, so p1 is the smallest even though
    // it is not listed last. p0 at 2560x1440 is both first and largest.
    const StreamProfiles picked = PickStreamProfiles(profiles.value);
    EXPECT_EQ(picked.mainToken, "p0");
    EXPECT_EQ(picked.subToken, "p1") << "the smallest picture, wherever it is listed";

    // The same reply read as Media's is not Media's response.
    EXPECT_EQ(ReadProfiles(MediaVersion::Media1, reply.node()).error.status, OnvifStatus::UnexpectedReply);
    // An empty profile list leaves mainToken as an empty string rather than failing.
    EXPECT_EQ(PickStreamProfiles({}).mainToken, "");
}

// Three readers are checked against Media2 and Media1 replies. Two further replies are well-formed
// XML yet lack what the reader needs.
TEST(OnvifMediaReplies, OptionsOverlaysAndUrisOfEitherService)
{
    const Reply media2Options(R"(<x:GetVideoEncoderConfigurationOptionsResponse xmlns:x="http://www.onvif.org/ver20/media/wsdl"
        xmlns:y="http://www.onvif.org/ver10/schema"><x:Options GovLengthRange="10 120" FrameRatesSupported="30 25 12.5 5"
        ProfilesSupported="Main Main10"><y:Encoding>H265</y:Encoding><y:QualityRange><y:Min>0</y:Min><y:Max>10</y:Max></y:QualityRange>
        <y:ResolutionsAvailable><y:Width>1920</y:Width><y:Height>1080</y:Height></y:ResolutionsAvailable>
        <y:BitrateRange><y:Min>128</y:Min><y:Max>16384</y:Max></y:BitrateRange></x:Options></x:GetVideoEncoderConfigurationOptionsResponse>)");
    // FrameRatesSupported lists 30 25 12.5 5 unordered and with a fraction. The expected range is
    // the smallest and largest value, 5 to 30, so the 12.5 must not stop the list from being read.
    const auto options = ReadVideoEncoderOptions(MediaVersion::Media2, media2Options.node());
    ASSERT_TRUE(options.ok()) << options.error.describe();
    ASSERT_EQ(options.value.size(), 1u);
    EXPECT_EQ(options.value[0].encoding, VideoEncoding::H265);
    EXPECT_EQ(options.value[0].govLength, (IntRange{10, 120}));
    EXPECT_EQ(options.value[0].frameRate, (IntRange{5, 30}));
    EXPECT_EQ(options.value[0].bitrateKbps, (IntRange{128, 16384}));
    // ProfilesSupported is one space-separated attribute, split into its words in the order
    // written.
    EXPECT_EQ(options.value[0].profiles, (std::vector<std::string>{"Main", "Main10"}));

    // This body uses tt: without declaring it; the prefix resolves through the xmlns:tt on the
    // shared envelope's root.
    const Reply osdOptions(R"(<trt:GetOSDOptionsResponse xmlns:trt="http://www.onvif.org/ver10/media/wsdl"><trt:OSDOptions>
        <tt:MaximumNumberOfOSDs Total="8" PlainText="6" DateAndTime="2"/><tt:Type>Text</tt:Type>
        <tt:PositionOption>Custom</tt:PositionOption><tt:TextOption><tt:Type>Plain</tt:Type></tt:TextOption>
        </trt:OSDOptions></trt:GetOSDOptionsResponse>)");
    // MaximumNumberOfOSDs carries its counts as attributes: Total 8 and PlainText 6 map to
    // maxTotal and maxPlainText. DateAndTime is not checked here.
    const auto osd = ReadOsdOptions(MediaVersion::Media1, osdOptions.node());
    ASSERT_TRUE(osd.ok()) << osd.error.describe();
    EXPECT_EQ(osd.value.maxTotal, 8);
    EXPECT_EQ(osd.value.maxPlainText, 6);
    // With no length given in TextOption, maxTextLength stays 0.
    EXPECT_EQ(osd.value.maxTextLength, 0) << "a device that tells no length";
    EXPECT_EQ(osd.value.positions, std::vector<std::string>{"Custom"});

    // A GetStreamUriResponse with no Uri child is reported as UnexpectedReply, not as an empty
    // URI.
    const Reply noUri(R"(<tr2:GetStreamUriResponse xmlns:tr2="http://www.onvif.org/ver20/media/wsdl"/>)");
    EXPECT_EQ(ReadStreamUri(MediaVersion::Media2, noUri.node()).error.status, OnvifStatus::UnexpectedReply);
    // An OSDs element that lacks its token attribute makes the whole read fail with
    // UnexpectedReply.
    const Reply untokened(R"(<tr2:GetOSDsResponse xmlns:tr2="http://www.onvif.org/ver20/media/wsdl"><tr2:OSDs/></tr2:GetOSDsResponse>)");
    EXPECT_EQ(ReadOsds(MediaVersion::Media2, untokened.node()).error.status, OnvifStatus::UnexpectedReply);
}

// Each case builds a request whose arguments the builder rejects, so the error comes back without
// any device being involved.
TEST(OnvifMediaReplies, RequestsRefusedBeforeSending)
{
    // A configuration with a token and H265 encoding. The first case refuses it for Media1; the
    // same token would satisfy the token check under Media2.
    VideoEncoderConfig h265;
    h265.token = "e0";
    h265.encoding = VideoEncoding::H265;
    struct Case {
        const char* what;
        OnvifError error;
    } cases[] = {
        {"H.265 over Media", SetVideoEncoderConfigurationRequest(MediaVersion::Media1, h265).error},
        {"encoder without a token", SetVideoEncoderConfigurationRequest(MediaVersion::Media2, VideoEncoderConfig{}).error},
        {"overlay without a token", SetOsdRequest(MediaVersion::Media2, OsdConfig{}).error},
        {"NTP server that is no address", SetNtpRequest(false, {{"IPv4", "300.1.1.1"}}).error},
        {"NTP server of no type", SetNtpRequest(false, {{"SNTP", "a"}}).error},
        {"no users", SetUsersRequest({}).error},
        {"user of no level", SetUsersRequest({{"admin", "secret", "Root"}}).error},
    };
    // Every rejection must be InvalidArgument. No message may echo the password "secret" given in
    // the user-of-no-level case.
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.status, OnvifStatus::InvalidArgument) << c.what;
        EXPECT_EQ(c.error.message.find("secret"), std::string::npos) << "no password in a message: " << c.what;
    }
    // What is sent: the service's own namespace and action, the text escaped.
    const auto set = SetUsersRequest({{"admin", "a<b&c", "Administrator"}});
    ASSERT_TRUE(set.ok());
    // The password a<b&c must appear in the body as a&lt;b&amp;c, so both XML-special characters
    // are escaped inside the Password element.
    EXPECT_NE(set.value.body.find("<tt:Password>a&lt;b&amp;c</tt:Password>"), std::string::npos) << set.value.body;
    // For Media2 the SOAP action is the Media2 namespace followed by /GetStreamUri. The body uses
    // the tr2 prefix with protocol RtspUnicast.
    const DeviceRequest uri = GetStreamUriRequest(MediaVersion::Media2, "p0");
    EXPECT_EQ(uri.action, "http://www.onvif.org/ver20/media/wsdl/GetStreamUri");
    EXPECT_NE(uri.body.find("<tr2:Protocol>RtspUnicast</tr2:Protocol>"), std::string::npos);
}

} // namespace
} // namespace vx::onvif

// The media services and the device service's settings calls, with the library's client
// (sdk/onvif MediaService, DeviceService) against the simulator's default fleet: its two ONVIF
// cameras, VX2401000017 streaming H.265 on its main profile and VX2401000018 H.264, each over
// Media and Media2. Every change is checked in the camera's state as the control channel shows it.

#include "camsim/Simulator.h"
#include "platform/NetGuard.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/MediaService.h"
#include "tests/camsim/OnvifWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vx::camsim {
namespace {

using namespace vx::onvif;
using test::StateValue;

constexpr const char* H265Camera = "VX2401000017";
constexpr const char* H264Camera = "VX2401000018";
// Default credentials for connect() and media(); the tests that change the password pass other
// credentials explicitly.
const Credentials Factory{"admin", "739105"};

// Any version other than Media2 is named "Media". Used only to label SCOPED_TRACE output.
std::string versionName(MediaVersion version) { return version == MediaVersion::Media2 ? "Media2" : "Media"; }

std::string describe(const OnvifError& error) { return error.describe(); }

// One camera as a client sees it: the device service, the clock offset, both media addresses.
struct CameraClient {
    // One HTTP session, passed to the device service and to every media service that media()
    // builds.
    HttpSession http;
    std::unique_ptr<DeviceService> device;
    // Filled by connect() from getServices; media() takes its Media or Media2 address from here.
    ServiceDirectory services;

    // connect() must have run first, because this reads both device and services. It builds a new
    // service on each call, so a test can switch version or credentials per call.
    std::unique_ptr<MediaService> media(MediaVersion version, const Credentials& credentials = Factory)
    {
        const std::string url = version == MediaVersion::Media2 ? services.media2XAddr : services.mediaXAddr;
        auto service = std::make_unique<MediaService>(http, MediaEndpoint{version, url}, credentials);
        // Copies the clock offset the device service holds, so media calls use the same correction
        // that connect() obtained by reading the camera's clock.
        service->setClockOffset(device->clockOffset());
        return service;
    }
};

class OnvifMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the simulator starts. The stream addresses checked later all begin with
        // 127.0.0.1.
        vx::platform::SetNetGuardLoopbackOnly(true);
        // A fresh simulator per test, because gtest builds a new fixture for each TEST_F. Changes
        // such as the new password or time zone therefore start from DefaultFleet again in the
        // next test.
        simulator = std::make_unique<Simulator>(DefaultFleet());
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // simulator that did not start.
        ASSERT_TRUE(simulator->start(error)) << error;
    }

    std::string value(const std::string& camera, const std::string& key)
    {
        // Sends a new "state <camera>" control request on each call, so the value is the camera's
        // state at that moment, not a cached one.
        return StateValue(simulator->control("state " + camera), key);
    }

    // Reads the clock first and the services second. Later media() calls depend on both: the
    // offset and the addresses.
    std::unique_ptr<CameraClient> connect(const std::string& camera, const Credentials& credentials = Factory)
    {
        auto client = std::make_unique<CameraClient>();
        client->device = std::make_unique<DeviceService>(client->http, value(camera, "onvif-address"), credentials);
        const auto clock = client->device->getSystemDateAndTime();
        // EXPECT rather than ASSERT, because ASSERT_* cannot be used in a function that returns a
        // value. On failure the client is still returned, and the later calls on it fail.
        EXPECT_TRUE(clock.ok()) << describe(clock.error);
        const auto services = client->device->getServices();
        EXPECT_TRUE(services.ok()) << describe(services.error);
        client->services = services.value;
        return client;
    }

    std::unique_ptr<Simulator> simulator;
};

TEST_F(OnvifMedia, ProfilesAndStreamAddressesOfBothCamerasOverBothServices)
{
    struct Case {
        const char* camera;
        MediaVersion version;
        std::optional<VideoEncoding> mainEncoding; // none: the service cannot describe it
        VideoResolution mainSize;
    } cases[] = {
        {H265Camera, MediaVersion::Media2, VideoEncoding::H265, {1920, 1080}},
        {H265Camera, MediaVersion::Media1, std::nullopt, {}},
        {H264Camera, MediaVersion::Media2, VideoEncoding::H264, {1280, 720}},
        {H264Camera, MediaVersion::Media1, VideoEncoding::H264, {1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " over " + versionName(c.version));
        auto client = connect(c.camera);
        // Checked for every case, whatever c.version is. Both cameras offer Media2, so the chooser
        // picks it each time.
        const auto chosen = ChooseMediaEndpoint(client->services);
        ASSERT_TRUE(chosen.ok());
        EXPECT_EQ(chosen.value.version, MediaVersion::Media2) << "Media2 where the camera offers it";
        // The Media address from the older GetCapabilities call must match the one from
        // GetServices.
        EXPECT_EQ(client->device->getCapabilities().value.mediaXAddr, client->services.mediaXAddr);
        // Media and Media2 have separate addresses, so each case really reaches the service it
        // names.
        EXPECT_NE(client->services.mediaXAddr, client->services.media2XAddr);

        auto media = client->media(c.version);
        const auto profiles = media->getProfiles();
        ASSERT_TRUE(profiles.ok()) << describe(profiles.error);
        // Profiles come back in a fixed order, with main first and sub second.
        ASSERT_EQ(profiles.value.size(), 2u);
        const MediaProfile& main = profiles.value[0];
        const MediaProfile& sub = profiles.value[1];
        EXPECT_EQ(main.token, "Profile_Main");
        EXPECT_EQ(sub.token, "Profile_Sub");
        EXPECT_EQ(main.videoSourceConfigToken, "VideoSourceConfig_1");
        // Only the H.265 camera over Media has no encoder on its main profile. Every other case
        // checks the encoding, size and a 25 fps limit.
        if (c.mainEncoding) {
            ASSERT_TRUE(main.videoEncoder);
            EXPECT_EQ(main.videoEncoder->encoding, *c.mainEncoding);
            EXPECT_EQ(main.videoEncoder->resolution, c.mainSize);
            EXPECT_EQ(main.videoEncoder->frameRateLimit, 25);
        } else {
            EXPECT_FALSE(main.videoEncoder) << "H.265 has no place in the Media service's encoder";
        }
        // The sub profile is H.264 640x360 on both cameras, so even Media can describe it.
        ASSERT_TRUE(sub.videoEncoder);
        EXPECT_EQ(sub.videoEncoder->encoding, VideoEncoding::H264);
        EXPECT_EQ(sub.videoEncoder->resolution, (VideoResolution{640, 360}));

        const auto picked = media->pickStreams();
        ASSERT_TRUE(picked.ok());
        EXPECT_EQ(picked.value.mainToken, "Profile_Main");
        EXPECT_EQ(picked.value.subToken, "Profile_Sub");
        // Pairs each picked token with its stream name. The name forms both the state key
        // (onvif-stream-main) and the path part, for example /VX2401000017/main.
        for (const auto& [token, stream] : {std::pair{picked.value.mainToken, "main"}, std::pair{picked.value.subToken, "sub"}}) {
            const auto uri = media->getStreamUri(token);
            ASSERT_TRUE(uri.ok()) << describe(uri.error);
            EXPECT_EQ(uri.value, value(c.camera, std::string("onvif-stream-") + stream));
            // rfind(..., 0) returns 0 only when the address starts with that prefix.
            EXPECT_EQ(uri.value.rfind("rtsp://127.0.0.1:", 0), 0u) << uri.value;
            EXPECT_NE(uri.value.find(std::string("/") + c.camera + "/" + stream), std::string::npos) << uri.value;
        }
        // An unknown profile token must come back as a NoProfile fault, not an empty address.
        const auto unknown = media->getStreamUri("Profile_Third");
        EXPECT_TRUE(unknown.error.hasOnvifSubcode("NoProfile")) << describe(unknown.error);
    }
    // One RTSP port for the simulator, a path per camera and profile.
    const std::string a = value(H265Camera, "onvif-stream-main"), b = value(H264Camera, "onvif-stream-sub");
    EXPECT_EQ(a.substr(0, a.find('/', 7)), b.substr(0, b.find('/', 7)));
}

TEST_F(OnvifMedia, OverlayTitleReadsBackAndALongOneComesBackCut)
{
    const std::string forty = "Warehouse north gate camera 07 (outdoor)";
    ASSERT_EQ(forty.size(), 40u);
    struct Case {
        MediaVersion version;
        std::string title;
        std::string readBack;
    } cases[] = {
        {MediaVersion::Media2, "北门 Gate 3", "北门 Gate 3"},
        {MediaVersion::Media1, "Lobby & <east>", "Lobby & <east>"},
        {MediaVersion::Media1, forty, forty.substr(0, 32)},
        {MediaVersion::Media2, "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二"},
    };
    auto client = connect(H264Camera);
    for (const Case& c : cases) {
        SCOPED_TRACE(versionName(c.version) + ": " + c.title);
        // A new media service per case, on the same connected client, so cases of both versions
        // share one camera state.
        auto media = client->media(c.version);
        const auto options = media->getOsdOptions("VideoSourceConfig_1");
        ASSERT_TRUE(options.ok()) << describe(options.error);
        EXPECT_EQ(options.value.maxTextLength, 32);
        EXPECT_NE(std::find(options.value.textTypes.begin(), options.value.textTypes.end(), "Plain"),
                  options.value.textTypes.end());
        // The camera allows four overlays in total. The creation test on the other camera runs
        // into this limit.
        EXPECT_EQ(options.value.maxTotal, 4);

        auto osds = media->getOsds("VideoSourceConfig_1");
        ASSERT_TRUE(osds.ok()) << describe(osds.error);
        auto title = std::find_if(osds.value.begin(), osds.value.end(), [](const OsdConfig& o) { return o.token == "OSD_Title"; });
        ASSERT_NE(title, osds.value.end());
        OsdConfig changed = *title;
        changed.plainText = c.title;
        changed.position = "LowerRight";
        // Setting a too-long text still succeeds. The cut only shows on read-back.
        ASSERT_TRUE(media->setOsd(changed).ok()) << "a long text is taken, and cut";

        // No token this time, so every overlay is listed and OSD_Title is found again.
        osds = media->getOsds();
        ASSERT_TRUE(osds.ok());
        title = std::find_if(osds.value.begin(), osds.value.end(), [](const OsdConfig& o) { return o.token == "OSD_Title"; });
        ASSERT_NE(title, osds.value.end());
        EXPECT_EQ(title->plainText, c.readBack);
        EXPECT_EQ(title->position, "LowerRight");
        // The read-back equals the sent title exactly when the case expects no cut. This ties the
        // cut to the length alone.
        EXPECT_EQ(c.title == c.readBack, title->plainText == c.title) << "the read-back tells a cut text";
        // The camera's own title setting follows the OSD_Title text.
        EXPECT_EQ(value(H264Camera, "title"), c.readBack);
        // The state shows an overlay as "<position> <type> <text>".
        EXPECT_EQ(value(H264Camera, "onvif-osd-OSD_Title"), "LowerRight Plain " + c.readBack);
    }
}

TEST_F(OnvifMedia, CreatedOverlaysAreCountedAndOnlyThoseAreDeleted)
{
    auto client = connect(H265Camera);
    auto media = client->media(MediaVersion::Media2);
    OsdConfig extra;
    extra.videoSourceConfigToken = "VideoSourceConfig_1";
    extra.plainText = "Zone A";
    extra.position = "LowerLeft";
    const auto first = media->createOsd(extra);
    ASSERT_TRUE(first.ok()) << describe(first.error);
    // The new token comes from the camera and names its state key onvif-osd-<token>.
    EXPECT_EQ(value(H265Camera, "onvif-osd-" + first.value), "LowerLeft Plain Zone A");
    extra.plainText = "Zone B";
    const auto second = media->createOsd(extra);
    ASSERT_TRUE(second.ok());
    // Title and clock plus two created overlays fill the limit of four, so a third is refused with
    // MaxOSDs.
    const auto third = media->createOsd(extra);
    EXPECT_TRUE(third.error.hasOnvifSubcode("MaxOSDs")) << describe(third.error);
    ASSERT_EQ(media->getOsds().value.size(), 4u) << "title, clock and the two created";

    // The built-in title overlay cannot be deleted (ConfigModify). Only created overlays can.
    const OnvifError fixed = media->deleteOsd("OSD_Title");
    EXPECT_TRUE(fixed.hasOnvifSubcode("ConfigModify")) << describe(fixed);
    EXPECT_TRUE(media->deleteOsd(first.value).ok());
    // Deleting the same token twice fails the second time with NoConfig.
    EXPECT_TRUE(media->deleteOsd(first.value).hasOnvifSubcode("NoConfig"));
    // Searches the raw state for "onvif-osd-<token>=". This checks that the key itself is gone,
    // not just that its value is empty.
    EXPECT_EQ(simulator->control(std::string("state ") + H265Camera).find("onvif-osd-" + first.value + "="), std::string::npos);
    EXPECT_EQ(value(H265Camera, "onvif-osd-" + second.value), "LowerLeft Plain Zone B");
    // After one deletion, Media sees 3, the same overlays that Media2 manages.
    EXPECT_EQ(client->media(MediaVersion::Media1)->getOsds().value.size(), 3u) << "both services show the same overlays";
}

// A setting inside the options: the smallest size other than the current one, the lowest
// frame rate above the minimum, and so on.
VideoEncoderConfig chooseWithin(const VideoEncoderConfig& current, const VideoEncoderOptions& o)
{
    // Starts from the current config, so encoding and token stay the same and only the listed
    // fields change.
    VideoEncoderConfig next = current;
    // Keeps overwriting, so the last listed resolution that differs from the current one wins. For
    // example, with the list [640x360, 1280x720, 1920x1080] and a current 1920x1080, 1280x720 is
    // taken.
    for (const VideoResolution& r : o.resolutions)
        if (!(r == current.resolution))
            next.resolution = r;
    // Each value sits just inside its range. This assumes min+1 and min+9 do not pass the maximum.
    next.frameRateLimit = o.frameRate.min + 1;
    next.bitrateKbps = o.bitrateKbps.max - 1;
    next.govLength = o.govLength.min + 9;
    next.quality = o.quality.max;
    // o.profiles must hold at least one entry, as back() requires.
    next.profile = o.profiles.back();
    return next;
}

TEST_F(OnvifMedia, EncodersAreSetWithinTheirOptionsAndRefusedOutside)
{
    struct Case {
        const char* camera;
        MediaVersion version;
        const char* stream;
        const char* token;
    } cases[] = {
        {H265Camera, MediaVersion::Media2, "main", "VideoEncoder_Main"},
        {H265Camera, MediaVersion::Media1, "sub", "VideoEncoder_Sub"},
        {H264Camera, MediaVersion::Media1, "main", "VideoEncoder_Main"},
        {H264Camera, MediaVersion::Media2, "sub", "VideoEncoder_Sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " " + c.stream + " over " + versionName(c.version));
        auto client = connect(c.camera);
        auto media = client->media(c.version);
        const auto current = media->getVideoEncoderConfiguration(c.token);
        ASSERT_TRUE(current.ok()) << describe(current.error);
        const auto options = media->getVideoEncoderConfigurationOptions(c.token);
        ASSERT_TRUE(options.ok()) << describe(options.error);
        // The options hold one entry per encoding. The entry matching the current encoding sets
        // the ranges.
        const auto forEncoding = std::find_if(options.value.begin(), options.value.end(), [&](const VideoEncoderOptions& o) {
            return o.encoding == current.value.encoding;
        });
        ASSERT_NE(forEncoding, options.value.end());
        // At least two sizes, so chooseWithin can pick one other than the current.
        ASSERT_GE(forEncoding->resolutions.size(), 2u);
        ASSERT_GT(forEncoding->bitrateKbps.max, 0) << "bit rates are told";

        const VideoEncoderConfig next = chooseWithin(current.value, *forEncoding);
        ASSERT_TRUE(media->setVideoEncoderConfiguration(next).ok());
        const auto readBack = media->getVideoEncoderConfiguration(c.token);
        ASSERT_TRUE(readBack.ok());
        // Every field set must read back unchanged, compared as a whole config.
        EXPECT_EQ(readBack.value, next);
        const std::string shown = value(c.camera, std::string("onvif-encoder-") + c.stream);
        // Builds the state string field by field, for example "H264 1280x720 26fps 4095kbps gov10
        // High quality5".
        EXPECT_EQ(shown, std::string(VideoEncodingName(next.encoding)) + " " + std::to_string(next.resolution.width) + "x" +
                             std::to_string(next.resolution.height) + " " + std::to_string(next.frameRateLimit) + "fps " +
                             std::to_string(next.bitrateKbps) + "kbps gov" + std::to_string(next.govLength) + " " +
                             next.profile + " quality" + std::to_string(next.quality));

        // Each value just outside its range is refused, and nothing changes.
        struct Outside {
            const char* what;
            VideoEncoderConfig config;
        };
        // Four copies of the accepted config, each with a single field pushed just past its limit.
        std::vector<Outside> outside(4, Outside{"", next});
        outside[0].what = "bit rate";
        outside[0].config.bitrateKbps = forEncoding->bitrateKbps.max + 1;
        outside[1].what = "frame rate";
        outside[1].config.frameRateLimit = forEncoding->frameRate.max + 1;
        outside[2].what = "GOP";
        outside[2].config.govLength = forEncoding->govLength.max + 1;
        outside[3].what = "resolution";
        // A size assumed absent from every resolution list.
        outside[3].config.resolution = {1234, 567};
        for (const Outside& o : outside) {
            const OnvifError refused = media->setVideoEncoderConfiguration(o.config);
            EXPECT_EQ(refused.status, OnvifStatus::SoapFault) << o.what;
            EXPECT_TRUE(refused.hasOnvifSubcode("ConfigModify")) << o.what << ": " << describe(refused);
        }
        EXPECT_EQ(value(c.camera, std::string("onvif-encoder-") + c.stream), shown);
    }
    // The H.265 main stream is Media2's alone; switched to H.264 there, Media shows it too.
    auto client = connect(H265Camera);
    auto media1 = client->media(MediaVersion::Media1);
    // The H.265 main encoder is unknown to Media (NoConfig), which leaves it only the sub encoder.
    EXPECT_TRUE(media1->getVideoEncoderConfiguration("VideoEncoder_Main").error.hasOnvifSubcode("NoConfig"));
    EXPECT_EQ(media1->getVideoEncoderConfigurations().value.size(), 1u);
    auto media2 = client->media(MediaVersion::Media2);
    VideoEncoderConfig h264 = media2->getVideoEncoderConfiguration("VideoEncoder_Main").value;
    h264.encoding = VideoEncoding::H264;
    h264.profile = "High";
    // Switching to H.264 over Media2 makes the main encoder describable over Media.
    ASSERT_TRUE(media2->setVideoEncoderConfiguration(h264).ok());
    EXPECT_EQ(media1->getVideoEncoderConfiguration("VideoEncoder_Main").value.profile, "High");
    // The state string starts with the encoding name, so its first five characters show the
    // switch.
    EXPECT_EQ(value(H265Camera, "onvif-encoder-main").substr(0, 5), "H264 ");
}

TEST_F(OnvifMedia, PasswordChangedOverSetUsersIsTheOneTheCameraTakes)
{
    auto client = connect(H264Camera);
    const auto users = client->device->getUsers();
    ASSERT_TRUE(users.ok()) << describe(users.error);
    ASSERT_EQ(users.value.size(), 1u);
    EXPECT_EQ(users.value[0].username, "admin");
    EXPECT_EQ(users.value[0].level, "Administrator");
    // GetUsers never returns the password.
    EXPECT_TRUE(users.value[0].password.empty());

    // Refused changes leave the password alone.
    EXPECT_TRUE(client->device->setUsers({{"root", "x1", "Administrator"}}).hasOnvifSubcode("UsernameMissing"));
    EXPECT_TRUE(client->device->setUsers({{"admin", "x1", "User"}}).hasOnvifSubcode("FixedUser"));
    EXPECT_TRUE(client->device->setUsers({{"admin", std::string(64, 'p'), "Administrator"}}).hasOnvifSubcode("PasswordTooLong"));
    // After three refusals, the stored password is still the factory one.
    EXPECT_EQ(value(H264Camera, "password"), "739105");

    ASSERT_TRUE(client->device->setUsers({{"admin", "n3w pass", "Administrator"}}).ok());
    EXPECT_EQ(value(H264Camera, "password"), "n3w pass");
    EXPECT_EQ(value(H264Camera, "users"), "admin");
    // The client still sends the old password. Both the device and media services now refuse it.
    const OnvifError old = client->device->getDeviceInformation().error;
    EXPECT_TRUE(old.hasOnvifSubcode("NotAuthorized")) << describe(old);
    EXPECT_TRUE(client->media(MediaVersion::Media2)->getProfiles().error.hasOnvifSubcode("NotAuthorized"));
    const Credentials changed{"admin", "n3w pass"};
    // Reconnects with the new password, which also reads the clock and services again.
    auto again = connect(H264Camera, changed);
    EXPECT_TRUE(again->device->getDeviceInformation().ok());
    EXPECT_TRUE(again->media(MediaVersion::Media2, changed)->getProfiles().ok());
}

TEST_F(OnvifMedia, NtpServersAndTheTimeZoneAreKept)
{
    auto client = connect(H265Camera);
    const auto factory = client->device->getNtp();
    ASSERT_TRUE(factory.ok()) << describe(factory.error);
    // No manual NTP servers at the factory.
    EXPECT_TRUE(factory.value.manual.empty());
    const std::vector<NtpServer> servers = {{"IPv4", "10.20.30.40"}, {"DNS", "ntp.lab.example"}};
    ASSERT_TRUE(client->device->setNtp(false, servers).ok());
    const auto read = client->device->getNtp();
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.value.fromDhcp);
    EXPECT_EQ(read.value.manual, servers);
    // The state lists the manual servers after the word "manual", in the order they were sent.
    EXPECT_EQ(value(H265Camera, "onvif-ntp"), "manual 10.20.30.40 ntp.lab.example");
    // An IPv4 address with only three parts fails with InvalidArgument rather than a SOAP fault.
    EXPECT_EQ(client->device->setNtp(false, {{"IPv4", "10.20.30"}}).status, OnvifStatus::InvalidArgument);
    // A DNS name with an underscore is refused as InvalidDnsName.
    EXPECT_TRUE(client->device->setNtp(false, {{"DNS", "bad_name"}}).hasOnvifSubcode("InvalidDnsName"));
    // The refused calls leave the servers that were set earlier.
    EXPECT_EQ(value(H265Camera, "onvif-ntp"), "manual 10.20.30.40 ntp.lab.example");

    const auto before = client->device->getSystemDateAndTime();
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before.value.timeZone, "UTC-8");
    struct Case {
        const char* tz;
        // Local offset plus 720. For example, CST-8 is UTC+8 under POSIX sign rules: 480 + 720 =
        // 1200. EST is -300 + 720 = 420.
        int timeZone;     // the camera's minutes from GMT-12:00
        int localMinusUtcMinutes;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 420, -300},
        {"<+0530>-5:30", 1050, 330},
        {"CST-8", 1200, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        // Passing nullopt sets no date, only the zone, so UTC should not move.
        ASSERT_TRUE(client->device->setSystemDateAndTime(std::nullopt, false, c.tz).ok());
        EXPECT_EQ(value(H265Camera, "onvif-time-zone"), c.tz);
        EXPECT_EQ(value(H265Camera, "time-zone"), std::to_string(c.timeZone));
        const auto shown = client->device->getSystemDateAndTime();
        ASSERT_TRUE(shown.ok());
        EXPECT_EQ(shown.value.timeZone, c.tz);
        ASSERT_TRUE(shown.value.utc && shown.value.local && before.value.utc);
        // Local minus UTC gives the zone's current offset. EST5EDT gives -300 while standard time
        // is in effect.
        const auto utc = *ToSystemTime(*shown.value.utc), local = *ToSystemTime(*shown.value.local);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::minutes>(local - utc).count(), c.localMinusUtcMinutes);
        // The UTC time stays within five minutes of the reading taken before any zone change.
        EXPECT_LT(std::chrono::abs(utc - *ToSystemTime(*before.value.utc)), std::chrono::minutes(5))
            << "the zone moves the local clock, not UTC";
    }
    // Both strings are refused as InvalidTimeZone, and the zone is not changed.
    for (const char* bad : {"Asia/Shanghai", "XYZ-15"}) {
        const OnvifError refused = client->device->setSystemDateAndTime(std::nullopt, false, bad);
        EXPECT_TRUE(refused.hasOnvifSubcode("InvalidTimeZone")) << bad << ": " << describe(refused);
    }
    // The last accepted case, CST-8, is still in effect after the refusals.
    EXPECT_EQ(value(H265Camera, "onvif-time-zone"), "CST-8");
}

TEST_F(OnvifMedia, FaultsReachTheNewCallsToo)
{
    auto client = connect(H264Camera);
    auto media = client->media(MediaVersion::Media2);
    // The faults are keyed by action name. GetProfiles therefore fails over both Media and Media2
    // below.
    ASSERT_EQ(simulator->control(std::string("faults ") + H264Camera + " onvif-fault:GetProfiles, onvif-fault:SetUsers"), "ok");
    for (const MediaVersion version : {MediaVersion::Media1, MediaVersion::Media2}) {
        const OnvifError failed = client->media(version)->getProfiles().error;
        EXPECT_EQ(failed.status, OnvifStatus::SoapFault);
        EXPECT_TRUE(failed.hasOnvifSubcode("Action")) << describe(failed);
    }
    EXPECT_TRUE(client->device->setUsers({{"admin", "other", "Administrator"}}).hasOnvifSubcode("Action"));
    // GetStreamUri is not named, so it still succeeds while the other two fail.
    EXPECT_TRUE(media->getStreamUri("Profile_Main").ok()) << "only the named actions fail";

    ASSERT_EQ(simulator->control(std::string("faults ") + H264Camera + " ignore-writes"), "ok");
    const std::string encoder = value(H264Camera, "onvif-encoder-sub");
    VideoEncoderConfig sub = media->getVideoEncoderConfiguration("VideoEncoder_Sub").value;
    sub.bitrateKbps = 100;
    EXPECT_TRUE(media->setVideoEncoderConfiguration(sub).ok());
    EXPECT_EQ(value(H264Camera, "onvif-encoder-sub"), encoder) << "answered as taken, kept as it was";
    // A switch to DHCP is answered as successful, but the state keeps "manual" with no servers.
    EXPECT_TRUE(client->device->setNtp(true, {}).ok());
    EXPECT_EQ(value(H264Camera, "onvif-ntp"), "manual");

    // With this fault, even the factory credentials get NotAuthorized, on the media and device
    // services alike.
    ASSERT_EQ(simulator->control(std::string("faults ") + H264Camera + " onvif-unauthorized"), "ok");
    EXPECT_TRUE(media->getOsds().error.hasOnvifSubcode("NotAuthorized"));
    EXPECT_TRUE(client->device->getNtp().error.hasOnvifSubcode("NotAuthorized"));
}

} // namespace
} // namespace vx::camsim

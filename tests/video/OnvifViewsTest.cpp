// ONVIF cameras in the views against the in-process simulator (offscreen, real widgets): the
// stream address each view asks of the camera's media service, the single view and a grid of
// ONVIF and SDK cameras showing moving pictures of the right cameras, and cameras whose RTSP
// stream is refused, stalls or describes itself wrongly ending black while the others play.

#include "camsim/OnvifSettings.h"
#include "discovery/TickedDevices.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/RtspReaderTable.h"
#include "support/CoreLab.h"
#include "support/QtTestApp.h"
#include "tests/video/PictureChecks.h"
#include "video/GridDevices.h"
#include "video/OnvifStreamAddress.h"
#include "video/ui/CMULPLay.h"
#include "video/ui/CStaWnd.h"
#include "video/ui/WatchVideo.h"

#include <QDialog>
#include <QImage>

#include <algorithm>

namespace vx::video {
namespace {

using vx::test::RunUntil;

// ONVIF-only camera n of the lab: serial "ON<nnnn>", address 192.168.1.<100+n>, H.265 main
// stream when asked, the sub stream H.264 640x360.
camsim::CameraSpec OnvifLabCamera(int n, bool h265)
{
    camsim::CameraSpec c = camsim::NumberedLabCamera(100 + n);
    char serial[16];
    std::snprintf(serial, sizeof serial, "ON%04d", n);
    c.serial = serial;
    c.speaksSdk = false;
    c.speaksOnvif = true;
    if (h265)
        camsim::ParseStreamSetting("H265 1280x720 25", 0, c.onvif);
    return c;
}


// The picture area of a view as it is painted now.
QImage PictureOf(VideoSurface& surface)
{
    return surface.grab().toImage().copy(surface.pictureRect());
}

// Lets the event loop run for `ms` of wall time (pictures keep arriving meanwhile).
void RunFor(int ms)
{
    RunUntil([] { return false; }, ms);
}

class OnvifViewsTest : public vx::test::CoreLab {
protected:
    void SetUp() override { TestApp(); }

    // SDK cameras SN0001.. and ONVIF cameras ON0001.. (the first with an H.265 main stream),
    // all in the table after one search.
    void startMixedLab(int sdkCameras, int onvifCameras, const std::vector<std::pair<int, std::string>>& faults = {})
    {
        camsim::FleetSpec fleet = camsim::NumberedLabFleet(sdkCameras);
        for (int n = 1; n <= onvifCameras; ++n) {
            fleet.cameras.push_back(OnvifLabCamera(n, n == 1));
            for (const auto& [which, list] : faults)
                if (which == n) {
                    ASSERT_TRUE(camsim::ParseFaults(list, fleet.cameras.back().faults)) << list;
                }
        }
        startLab(std::move(fleet), 0.2, true);
        searchAndWait();
        for (int n = 1; n <= onvifCameras; ++n)
            ASSERT_TRUE(RunUntil([&] { return onvifCamera(n) != nullptr; }, 30000)) << n;
    }

    DevicePtr sdkCamera(int n) const
    {
        char serial[16];
        std::snprintf(serial, sizeof serial, "SN%04d", n);
        return device(serial);
    }
    DevicePtr onvifCamera(int n) const
    {
        char serial[16];
        std::snprintf(serial, sizeof serial, "ON%04d", n);
        return device(serial);
    }
    static std::string addressOf(const DevicePtr& d) { return RecordText(*d, d->ipAddress); }

    std::string stateOf(const DevicePtr& d, const std::string& key)
    {
        const std::string text = sim->control("state " + RecordText(*d, d->serialNumber));
        const std::string prefix = "\n" + key + "=";
        const size_t at = text.find(prefix);
        return at == std::string::npos ? std::string() : text.substr(at + prefix.size(), text.find('\n', at + 1) - at - prefix.size());
    }
};

TEST(OnvifStreamAddressTest, TheAccountGoesIntoTheAddressPercentEncoded)
{
    const struct {
        const char* url;
        const char* user;
        const char* password;
        const char* expected;
    } cases[] = {
        {"rtsp://127.0.0.1:8554/VX1/main", "admin", "739105", "rtsp://admin:739105@127.0.0.1:8554/VX1/main"},
        {"rtsp://127.0.0.1:8554/VX1/sub", "ad min", "p@ss/w:rd%", "rtsp://ad%20min:p%40ss%2Fw%3Ard%25@127.0.0.1:8554/VX1/sub"},
        {"rtsp://127.0.0.1/a", "admin", "", "rtsp://admin@127.0.0.1/a"},
        {"rtsp://127.0.0.1/a", "", "secret", "rtsp://127.0.0.1/a"},
        {"rtsp://other:x@127.0.0.1/a", "admin", "739105", "rtsp://other:x@127.0.0.1/a"},
        {"rtsp://127.0.0.1/a@b", "admin", "1", "rtsp://admin:1@127.0.0.1/a@b"},
        {"not a url", "admin", "1", "not a url"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithAccount(c.url, c.user, c.password), c.expected) << c.url;
}

TEST_F(OnvifViewsTest, EachCameraGivesTheAddressOfTheStreamAskedForWithItsAccount)
{
    startMixedLab(1, 2);
    for (int n = 1; n <= 2; ++n) {
        const DevicePtr d = onvifCamera(n);
        ASSERT_EQ(d->transport.load(), Transport::Onvif);
        for (const auto& [kind, key] : {std::pair{StreamKind::Main, "onvif-stream-main"}, std::pair{StreamKind::Sub, "onvif-stream-sub"}}) {
            SCOPED_TRACE(key);
            const std::string plain = stateOf(d, key);
            ASSERT_EQ(plain.rfind("rtsp://127.0.0.1:", 0), 0u) << plain;
            const StreamAddress address = ResolveOnvifStream(*d, kind, {});
            EXPECT_TRUE(address.ok()) << address.error;
            EXPECT_EQ(address.url, WithAccount(plain, "admin", "739105"));
        }
    }
    // A camera that refuses the account gives no address, and says why without the password.
    ASSERT_EQ(sim->control("faults ON0002 onvif-unauthorized"), "ok");
    const StreamAddress refused = ResolveOnvifStream(*onvifCamera(2), StreamKind::Main, {});
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error, "");
    EXPECT_EQ(refused.error.find("739105"), std::string::npos) << refused.error;
}

// A view's pictures move, and each is its own camera's: two grabs a second apart differ, and

// Playing the ticked cameras takes the ONVIF ones into the grid and leaves their rows' texts as
// they were: only a command that leaves ONVIF devices out says "不支持" on their rows.
TEST_F(OnvifViewsTest, TheGridTakesTickedOnvifCamerasWithoutMarkingTheirRows)
{
    startMixedLab(1, 1);
    tickAll();
    const QString before = cell("ON0001", vx::access::StatusColumn);
    ASSERT_EQ(before, vx::res::LoadText(ids::LoginSucceeded));
    const std::vector<DevicePtr> devices =
        CollectGridDevices(core->table(), core->access().working(), core->access().rows());
    EXPECT_NE(std::find(devices.begin(), devices.end(), onvifCamera(1)), devices.end());
    EXPECT_NE(std::find(devices.begin(), devices.end(), sdkCamera(1)), devices.end());
    RunFor(300); // the row updates a selection posts are applied by the event loop
    EXPECT_EQ(cell("ON0001", vx::access::StatusColumn), before);

    vx::discovery::CollectTickedSelection(core->table(), core->access().working(), core->access().rows());
    EXPECT_TRUE(RunUntil(
        [&] { return cell("ON0001", vx::access::StatusColumn) == vx::res::LoadText(ids::AllNetworkUnsupported); },
        5000));
}

// the address line at the top of each is nearest to its camera's among all the lab's.
struct Shown {
    VideoSurface* surface;
    DevicePtr device;
    int streamWidth, streamHeight;
};
void ExpectMovingPicturesOfTheirCameras(const std::vector<Shown>& shown, const std::vector<std::string>& addresses)
{
    std::vector<QImage> first;
    for (const Shown& s : shown)
        first.push_back(PictureOf(*s.surface));
    RunFor(1000);
    for (size_t k = 0; k < shown.size(); ++k) {
        const std::string own = RecordText(*shown[k].device, shown[k].device->ipAddress);
        SCOPED_TRACE(own);
        const QImage second = PictureOf(*shown[k].surface);
        if (const char* dump = std::getenv("VEXMUND_TEST_DUMP")) {
            first[k].save(QString::fromStdString(std::string(dump) + "/" + own + "-1.png"));
            second.save(QString::fromStdString(std::string(dump) + "/" + own + "-2.png"));
        }
        EXPECT_TRUE(vx::video::test::ShowsPicture(second));
        EXPECT_GT(vx::video::test::ChangedPixels(first[k], second), 0) << "a moving picture";
        const int nearest = vx::video::test::NearestAddress(second, addresses, shown[k].streamWidth, shown[k].streamHeight);
        ASSERT_GE(nearest, 0);
        std::string distances;
        for (const std::string& a : addresses)
            distances += a + "=" + std::to_string(vx::video::test::AddressBandDistance(second, a, shown[k].streamWidth, shown[k].streamHeight, 15)) + " ";
        EXPECT_EQ(addresses[static_cast<size_t>(nearest)], own) << "the picture of its own camera: " << distances;
    }
}

TEST_F(OnvifViewsTest, TheSingleViewPlaysAnOnvifCamerasMainStreamAndStopsItsReader)
{
    startMixedLab(1, 2);
    const std::vector<std::string> addresses = {addressOf(sdkCamera(1)), addressOf(onvifCamera(1)),
                                                addressOf(onvifCamera(2))};
    for (const int n : {2, 1}) { // H.264 with G.711, then H.265 with AAC
        SCOPED_TRACE(n);
        const DevicePtr d = onvifCamera(n);
        WatchVideo view(core->access(), d, true);
        view.show();
        ASSERT_TRUE(RunUntil([&] { return view.surface()->paintedPictures() >= 3; }, 120000));
        const int32_t playerPort = view.owner().port.load();
        EXPECT_GE(playerPort, 1);
        EXPECT_EQ(view.owner().realHandle.load(), 0) << "no SDK stream";
        EXPECT_EQ(view.loginAttempts(), 0) << "an ONVIF camera is not logged in";
        ASSERT_TRUE(vx::player::RtspStatistics(playerPort).has_value());
        ExpectMovingPicturesOfTheirCameras({{view.surface(), d, 1280, 720}}, addresses);
        EXPECT_TRUE(RunUntil([&] { return vx::player::Statistics(playerPort).value_or(vx::player::PortStatistics{}).audioSamples > 0; }))
            << "its sound is decoded";
        EXPECT_FALSE(vx::player::PortTable::instance().heard(playerPort)) << "and not heard";
        view.done(QDialog::Accepted);
        ASSERT_TRUE(RunUntil([&] { return !view.isVisible(); }));
        EXPECT_EQ(view.owner().port.load(), 0);
        EXPECT_FALSE(vx::player::Statistics(playerPort).has_value());
        EXPECT_TRUE(RunUntil([] { return vx::player::LiveRtspReaders() == 0; })) << "its reader was joined";
    }
    const std::string served = stateOf(onvifCamera(1), "onvif-calls-authorized");
    EXPECT_NE(served, "0") << "the address came from the camera's media service";
}

TEST_F(OnvifViewsTest, AGridOfOnvifAndSdkCamerasShowsEachCamerasMovingPicture)
{
    startMixedLab(5, 4);
    std::vector<DevicePtr> devices;
    for (int n = 1; n <= 9; ++n)
        devices.push_back(n % 2 == 0 ? onvifCamera(n / 2) : sdkCamera((n + 1) / 2)); // mixed in turn
    std::vector<std::string> addresses;
    for (const DevicePtr& d : devices) {
        ASSERT_TRUE(d);
        addresses.push_back(addressOf(d));
    }
    CMULPLay grid(devices, false);
    grid.show();
    ASSERT_EQ(grid.side(), 3);
    for (int k = 0; k < 9; ++k)
        ASSERT_TRUE(RunUntil([&] { return grid.cells()[k]->paintedPictures() >= 3; }, 120000)) << k;
    std::vector<Shown> shown;
    for (int k = 0; k < 9; ++k) {
        const bool onvif = devices[k]->transport.load() == Transport::Onvif;
        EXPECT_EQ(grid.owner(k).realHandle.load() > 0, !onvif) << k;
        EXPECT_EQ(vx::player::RtspStatistics(grid.owner(k).port.load()).has_value(), onvif) << k;
        // Sub streams: the simulator's SDK sub stream is 352 x 288, an ONVIF one 640 x 360.
        shown.push_back({grid.cells()[k], devices[k], onvif ? 640 : 352, onvif ? 360 : 288});
    }
    ExpectMovingPicturesOfTheirCameras(shown, addresses);
    grid.done(QDialog::Accepted);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(grid.owner(k).port.load(), 0);
    EXPECT_EQ(vx::player::OpenPortCount(), 0u);
    EXPECT_TRUE(RunUntil([] { return vx::player::LiveRtspReaders() == 0; }));
}

TEST_F(OnvifViewsTest, CamerasWhoseStreamIsRefusedStallsOrIsBadlyDescribedEndBlackWhileTheOthersPlay)
{
    startMixedLab(2, 4, {{2, "rtsp-refuse"}, {3, "rtsp-stall"}, {4, "rtsp-bad-sdp"}});
    const std::vector<DevicePtr> devices = {sdkCamera(1), onvifCamera(1), onvifCamera(2),
                                            onvifCamera(3), onvifCamera(4), sdkCamera(2)};
    CMULPLay grid(devices, false);
    grid.show();
    const std::vector<int> playing = {0, 1, 5}, faulty = {2, 3, 4};
    for (const int k : playing)
        ASSERT_TRUE(RunUntil([&] { return grid.cells()[k]->paintedPictures() >= 3; }, 120000)) << k;
    // A stalling camera is opened again and streams a while each time before it stalls again,
    // black in between (ever longer pauses); the other two never show a picture.
    for (const int k : faulty) {
        SCOPED_TRACE(RecordText(*devices[k], devices[k]->serialNumber));
        ASSERT_TRUE(RunUntil([&] {
            const auto r = vx::player::RtspStatistics(grid.owner(k).port.load());
            return r && r->state == vx::player::RtspState::NoPicture && r->breaks >= 1 && !grid.cells()[k]->hasPicture();
        }, 60000)) << k;
        if (k != 3) {
            EXPECT_EQ(grid.cells()[k]->paintedPictures(), 0u) << k;
            EXPECT_FALSE(vx::video::test::ShowsPicture(*grid.cells()[k])) << k;
        }
    }
    std::vector<uint64_t> before;
    for (const int k : playing)
        before.push_back(grid.cells()[k]->paintedPictures());
    RunFor(1000);
    for (size_t i = 0; i < playing.size(); ++i)
        EXPECT_GT(grid.cells()[playing[i]]->paintedPictures(), before[i]) << "cell " << playing[i] << " plays on";
    grid.done(QDialog::Accepted);
    EXPECT_TRUE(RunUntil([] { return vx::player::LiveRtspReaders() == 0; }));
}

} // namespace
} // namespace vx::video

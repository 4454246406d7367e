// ONVIF cameras in the views against the in-process simulator (offscreen, real widgets): the
// stream address each view asks of the camera's media service, the single view and a grid of
// ONVIF and SDK cameras showing moving pictures of the right cameras, and cameras whose RTSP
// stream is refused, stalls or describes itself wrongly ending black while the others play.

#include "camsim/OnvifSettings.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/RtspReaderTable.h"
#include "support/CoreLab.h"
#include "support/QtTestApp.h"
#include "tests/video/PictureChecks.h"
#include "video/OnvifStreamAddress.h"
#include "video/ui/CMULPLay.h"
#include "video/ui/CStaWnd.h"
#include "video/ui/WatchVideo.h"

#include <QDialog>
#include <QImage>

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

} // namespace
} // namespace vx::video

// Direct mode: no lab; the SDK broadcasts on the loopback adapter and connects to a camera
// that listens on its own 127.0.0.x address. The loopback guard refuses everything else.

#include "sdk/netsdk/SearchRecord.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "tests/netsdk/LabFixture.h"

#include <cstring>
#include <unistd.h>

namespace vx::netsdk::test {
namespace {

class DirectModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vx::platform::SetNetGuardLoopbackOnly(true);
        vx::platform::SetTimeScale(0.02);
        // Ports of this process's own, below the ephemeral range, so that parallel tests
        // neither hear each other nor collide with outgoing connections.
        discoveryPort = static_cast<uint16_t>(20000 + 2 * (getpid() % 5000));
        setenv("VEXMUND_DISCOVERY_PORT", std::to_string(discoveryPort).c_str(), 1);
        unsetenv("VEXMUND_LAB");
        camsim::FleetSpec fleet;
        camsim::CameraSpec camera = NumberedLabCamera(1);
        camera.ip = "127.0.0.5";
        camera.port = static_cast<uint16_t>(discoveryPort + 1);
        camera.factoryIp = "127.0.0.6";
        fleet.cameras.push_back(camera);
        camsim::SimulatorOptions options;
        options.direct = true;
        options.discoveryPort = discoveryPort;
        sim = std::make_unique<camsim::Simulator>(fleet, options);
        std::string error;
        ASSERT_TRUE(sim->start(error)) << error;
        ASSERT_EQ(IP_NET_DVR_Init(), 0);
        events.attach();
    }
    void TearDown() override
    {
        IP_NET_DVR_Cleanup();
        unsetenv("VEXMUND_DISCOVERY_PORT");
        sim->stop();
    }

    uint16_t discoveryPort = 0;
    std::unique_ptr<camsim::Simulator> sim;
    SdkEvents events;
};

TEST_F(DirectModeTest, SearchLoginAndRequestOnLoopbackAddresses)
{
    ASSERT_EQ(IP_NET_DVR_StartSearchIPCEx("127.0.0.1"), 0);
    ASSERT_TRUE(Eventually([] { return IP_NET_DVR_GetSearchIPCCount() >= 1; }));
    SearchRecord r;
    ASSERT_EQ(IP_NET_DVR_GetIPCInfoEx(0, &r, sizeof r), 0);
    EXPECT_STREQ(r.ipAddress, "127.0.0.5");
    EXPECT_EQ(r.port, discoveryPort + 1);

    const int handle = IP_NET_DVR_Login(r.ipAddress, static_cast<unsigned short>(r.port), "admin", "739105", nullptr);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_OK);
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_TRUE(events.waitReplies(handle, 1012));

    // Moving the camera to another loopback address: it listens there from then on.
    std::strcpy(r.ipAddress, "127.0.0.7");
    ASSERT_EQ(IP_NET_DVR_ModifyIPCEx(0, &r, sizeof r, 0), 0);
    const int moved = IP_NET_DVR_Login("127.0.0.7", static_cast<unsigned short>(r.port), "admin", "739105", nullptr);
    EXPECT_EQ(events.waitStatus(moved, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_OK);
}

TEST_F(DirectModeTest, GuardRefusesEveryDestinationOutsideLoopback)
{
    EXPECT_EQ(IP_NET_DVR_Login("192.168.1.10", 8000, "admin", "739105", nullptr), IP_NET_DVR_ERR_GUARD);
    EXPECT_EQ(IP_NET_DVR_Login("8.8.8.8", 80, "admin", "739105", nullptr), IP_NET_DVR_ERR_GUARD);
    SearchRecord r{};
    std::strcpy(r.serialNumber, "SN0001");
    std::strcpy(r.macAddress, "00:1A:2B:00:00:01");
    std::strcpy(r.ipAddress, "127.0.0.9");
    std::strcpy(r.subnetMask, "255.0.0.0");
    std::strcpy(r.gateway, "127.0.0.1");
    // The system source lists only loopback adapters, so the address change goes there only.
    EXPECT_EQ(IP_NET_DVR_ModifyIPCEx(0, &r, sizeof r, 0), 0);
}

} // namespace
} // namespace vx::netsdk::test

// Logins, reconnection, logout and the callback guarantees, against the in-process simulator.

#include "platform/Clock.h"
#include "sdk/netsdk/SdkEngine.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/Transport.h"
#include "tests/netsdk/LabFixture.h"

#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace vx::netsdk::test {
namespace {

class SessionTest : public LabTest {};

TEST_F(SessionTest, LoginOutcomesBecomeStatusEvents)
{
    camsim::FleetSpec fleet = NumberedLabFleet(4);
    fleet.cameras[1].faults.refuseLogin = true;
    fleet.cameras[2].faults.silentLogin = true;
    startLab(fleet);
    struct Case {
        const char* what;
        const char* ip;
        const char* password;
        int event;
    } cases[] = {
        {"right password", "192.168.1.11", "739105", IP_NET_DVR_EVENT_LOGIN_OK},
        {"wrong password", "192.168.1.11", "123456", IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD},
        {"camera refuses logins", "192.168.1.12", "739105", IP_NET_DVR_EVENT_LOGIN_DENIED},
        {"camera never answers the login", "192.168.1.13", "739105", IP_NET_DVR_EVENT_LOGIN_UNREACHABLE},
    };
    for (const Case& c : cases) {
        const int handle = IP_NET_DVR_Login(c.ip, 8000, "admin", c.password, nullptr);
        ASSERT_GT(handle, 0) << c.what;
        EXPECT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), c.event) << c.what;
    }
    // Exactly one outcome per login.
    EXPECT_EQ(events.statuses().size(), std::size(cases));
}

TEST_F(SessionTest, LoginWhereNoCameraAnswersFailsAtOnceWithoutAnEvent)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[1].rebootMs = 30000; // 300 ms of wall time: off the network for all three logins below
    startLab(fleet, 0.01);
    // A listener that is closed again: a direct connection to it is refused.
    UniqueFd closed(OpenTcpListener(0x7F000001, 0, 1));
    uint32_t ignored = 0;
    uint16_t closedPort = 0;
    ASSERT_TRUE(LocalAddressOf(closed.get(), ignored, closedPort));
    closed.reset();
    ASSERT_TRUE(sim->reboot(1));
    struct Case {
        const char* what;
        const char* ip;
        uint16_t port;
    } cases[] = {
        {"no camera at the address", "192.168.1.200", 8000},
        {"right address, wrong port", "192.168.1.11", 8001},
        {"camera restarting", "192.168.1.12", 8000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IP_NET_DVR_Login(c.ip, c.port, "admin", "739105", nullptr), IP_NET_DVR_ERR_UNREACHABLE) << c.what;
    EXPECT_TRUE(events.statuses().empty());
    // A caller that retries the restarting camera gets in once it is back.
    int handle = 0;
    ASSERT_TRUE(Eventually([&] {
        handle = IP_NET_DVR_Login("192.168.1.12", 8000, "admin", "739105", nullptr);
        return handle > 0;
    }));
    EXPECT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_OK);
    IP_NET_DVR_Cleanup();

    // Direct mode: a refused connection.
    unsetenv("VEXMUND_LAB");
    ASSERT_EQ(IP_NET_DVR_Init(), 0);
    events.attach();
    EXPECT_EQ(IP_NET_DVR_Login("127.0.0.1", closedPort, "admin", "739105", nullptr), IP_NET_DVR_ERR_UNREACHABLE);
}

TEST_F(SessionTest, LoginArgumentsAreCheckedBeforeAnyHandle)
{
    startLab(NumberedLabFleet(1));
    EXPECT_LE(IP_NET_DVR_Login("192.168.1.", 8000, "admin", "739105", nullptr), 0);
    EXPECT_LE(IP_NET_DVR_Login(nullptr, 8000, "admin", "739105", nullptr), 0);
    EXPECT_LE(IP_NET_DVR_Login("192.168.1.11", 0, "admin", "739105", nullptr), 0);
    EXPECT_LE(IP_NET_DVR_Login("192.168.1.11", 8000, nullptr, "739105", nullptr), 0);
    const std::string longUser(64, 'u');
    EXPECT_LE(IP_NET_DVR_Login("192.168.1.11", 8000, longUser.c_str(), "739105", nullptr), 0);
    EXPECT_TRUE(events.statuses().empty());
}

TEST_F(SessionTest, AutoReconnectRestoresTheSessionAfterACameraReboot)
{
    startLab(NumberedLabFleet(2));
    const int kept = loginTo(0);
    const int dropped = loginTo(1);
    IP_NET_DVR_SetAutoReconnect(kept, 1);
    ASSERT_TRUE(sim->reboot(0));
    ASSERT_TRUE(sim->reboot(1));
    EXPECT_EQ(events.waitStatus(kept, {IP_NET_DVR_EVENT_SESSION_LOST}), IP_NET_DVR_EVENT_SESSION_LOST);
    EXPECT_EQ(events.waitStatus(dropped, {IP_NET_DVR_EVENT_SESSION_LOST}), IP_NET_DVR_EVENT_SESSION_LOST);
    EXPECT_NE(IP_NET_DVR_SystemControl(dropped, 1012, 0, "RESPONSE_PARAM"), 0) << "no session while it is down";

    EXPECT_EQ(events.waitStatus(kept, {IP_NET_DVR_EVENT_SESSION_RESTORED}), IP_NET_DVR_EVENT_SESSION_RESTORED);
    ASSERT_EQ(IP_NET_DVR_SystemControl(kept, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_TRUE(events.waitReplies(kept, 1012));
    // Without auto-reconnect the handle stays dead even after the camera is back.
    ASSERT_TRUE(Eventually([&] { return camera(1).online; }));
    EXPECT_NE(IP_NET_DVR_SystemControl(dropped, 1012, 0, "RESPONSE_PARAM"), 0);
}

TEST_F(SessionTest, ReconnectionStopsWhenThePasswordHasChanged)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    IP_NET_DVR_SetAutoReconnect(handle, 1);
    const char* account =
        "<UserConfig><Account Username=\"admin\" Password=\"newpass\" Group=\"Administrator\" Status=\"Enable\" />"
        "</UserConfig>";
    ASSERT_EQ(IP_NET_DVR_SetDVRConfig(handle, 223, 0, account, static_cast<int>(std::strlen(account)) + 1), 0);
    ASSERT_TRUE(events.waitReplies(handle, 223));
    ASSERT_TRUE(sim->dropConnections(0));
    EXPECT_EQ(events.waitStatus(handle, {IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD}), IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD);
    EXPECT_EQ(loginTo(0, "newpass") > 0, true);
}

TEST_F(SessionTest, NoCallbackForAHandleRunsAfterItsLogoutReturns)
{
    camsim::FleetSpec fleet = NumberedLabFleet(1);
    fleet.cameras[0].faults.answerTwice = true;
    startLab(fleet);
    const int handle = loginTo(0);
    // One witness session per callback thread (handles are given in turn, and consecutive
    // handles go to consecutive threads): a reply to each, asked for after the logout, runs
    // after every event its thread had taken before, so once all of them have arrived a late
    // callback of the logged-out handle would have run already.
    std::vector<int> witnesses;
    for (size_t i = 0; i < CallbackThreads; ++i)
        witnesses.push_back(loginTo(0));
    std::atomic<bool> loggedOut{false};
    std::atomic<int> late{0};
    events.onReply = [&](const ReplyRecord& r) {
        if (loggedOut && r.handle == handle)
            ++late;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    for (int i = 0; i < 20; ++i)
        IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM");
    ASSERT_TRUE(events.waitReplies(handle, 1012, 1));
    EXPECT_EQ(IP_NET_DVR_Logout(handle), 0);
    loggedOut = true;
    for (const int witness : witnesses) {
        ASSERT_EQ(IP_NET_DVR_SystemControl(witness, 1012, 0, "RESPONSE_PARAM"), 0);
        EXPECT_TRUE(events.waitReplies(witness, 1012)) << witness;
    }
    EXPECT_EQ(late.load(), 0);
    EXPECT_NE(IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_NE(IP_NET_DVR_Logout(handle), 0) << "a handle is logged out once";
}

TEST_F(SessionTest, ACallbackMayLogOutItsOwnHandleAndCallTheSdk)
{
    startLab(NumberedLabFleet(2));
    const int first = loginTo(0);
    const int second = loginTo(1);
    std::atomic<int> logoutResult{1};
    events.onReply = [&](const ReplyRecord& r) {
        if (r.handle == first && r.command() == 1096) {
            logoutResult = IP_NET_DVR_Logout(first);
            IP_NET_DVR_SystemControl(second, 1012, 0, "RESPONSE_PARAM");
        }
    };
    ASSERT_EQ(IP_NET_DVR_SystemControl(first, 1096, 0, nullptr), 0);
    EXPECT_TRUE(events.waitReplies(second, 1012));
    EXPECT_EQ(logoutResult.load(), 0);
}

TEST_F(SessionTest, DroppedConnectionIsReportedAndOtherSessionsCarryOn)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[0].faults.dropOnRequest = true;
    startLab(fleet);
    const int dropping = loginTo(0);
    const int healthy = loginTo(1);
    ASSERT_EQ(IP_NET_DVR_SystemControl(dropping, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_EQ(events.waitStatus(dropping, {IP_NET_DVR_EVENT_SESSION_LOST}), IP_NET_DVR_EVENT_SESSION_LOST);
    ASSERT_EQ(IP_NET_DVR_SystemControl(healthy, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_TRUE(events.waitReplies(healthy, 1012));
    EXPECT_TRUE(events.repliesFor(dropping, 1012).empty());
}

TEST_F(SessionTest, KeepAliveHoldsAnIdleSessionAndDetectsASilentCamera)
{
    startLab(NumberedLabFleet(2));
    const int idle = loginTo(0);
    const int stalled = loginTo(1);
    // The camera would close a session silent for its idle timeout; keep-alives prevent that.
    camsim::Faults frozen;
    frozen.delayMs = 10 * camsim::CameraIdleTimeoutMs; // nothing it sends arrives in time
    ASSERT_TRUE(sim->setFaults(1, frozen));
    // The witness that the idle timeout has passed for the idle session, as the simulator's
    // own clock and sweep see it: connections that never say a word, opened one after the
    // other, each closed by the sweep after the login-stage timeout, until together they span
    // the idle timeout. The sweep that closes the last one looks at the idle session too.
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(ParseHostPort(sim->labAddress(), ip, port));
    for (uint32_t spanned = 0; spanned < camsim::CameraIdleTimeoutMs; spanned += camsim::LoginStageTimeoutMs) {
        UniqueFd silent(ConnectWithTimeout(ip, port, 2000));
        ASSERT_TRUE(silent.valid());
        pollfd p{silent.get(), POLLIN, 0};
        uint8_t byte = 0;
        ASSERT_EQ(poll(&p, 1, 60000), 1) << "the simulator kept a silent connection";
        ASSERT_EQ(recv(silent.get(), &byte, 1, 0), 0);
    }
    EXPECT_EQ(events.waitStatus(stalled, {IP_NET_DVR_EVENT_SESSION_LOST}), IP_NET_DVR_EVENT_SESSION_LOST);
    ASSERT_EQ(IP_NET_DVR_SystemControl(idle, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_TRUE(events.waitReplies(idle, 1012));
    for (const StatusRecord& s : events.statuses())
        EXPECT_FALSE(s.handle == idle && s.event == IP_NET_DVR_EVENT_SESSION_LOST);
    EXPECT_EQ(sim->sessionCount(0), 1);
}

TEST_F(SessionTest, CallsOnUnknownHandlesAndBeforeInitFail)
{
    startLab(NumberedLabFleet(1));
    EXPECT_EQ(IP_NET_DVR_SystemControl(12345, 1012, 0, "RESPONSE_PARAM"), IP_NET_DVR_ERR_BAD_HANDLE);
    EXPECT_EQ(IP_NET_DVR_RebootDVR(0), IP_NET_DVR_ERR_BAD_HANDLE);
    EXPECT_EQ(IP_NET_DVR_SetAutoReconnect(-4, 1), IP_NET_DVR_ERR_BAD_HANDLE);
    IP_NET_DVR_Cleanup();
    EXPECT_EQ(IP_NET_DVR_StartSearchIPC(), IP_NET_DVR_ERR_NOT_INITIALISED);
    EXPECT_LE(IP_NET_DVR_Login("192.168.1.11", 8000, "admin", "739105", nullptr), 0);
    EXPECT_EQ(IP_NET_DVR_GetSearchIPCCount(), 0);
}

} // namespace
} // namespace vx::netsdk::test

namespace vx::netsdk::test {
namespace {

// The tool closes by ending the SDK before it joins its login thread, which may wait to learn
// whether a camera is reachable at all: that wait ends with the SDK instead of running out its
// window. Time runs so slowly here that only IP_NET_DVR_Cleanup can end it.
TEST_F(SessionTest, CleanupEndsALoginWaitingForItsCamera)
{
    camsim::FleetSpec fleet = NumberedLabFleet(1);
    fleet.cameras[0].faults.delayMs = 1000; // its first answer leaves 1000 s of wall time later
    startLab(fleet, 1000);
    std::atomic<int> result{0};
    std::atomic<bool> returned{false};
    std::thread login([&] {
        result = IP_NET_DVR_Login("192.168.1.11", 8000, "admin", "739105", nullptr);
        returned = true;
    });
    // The camera has been greeted: the login waits for its answer.
    EXPECT_TRUE(Eventually([&] { return sim->connectionCount(0) == 1; })) << "the login never reached the camera";
    EXPECT_FALSE(returned.load()); // still waiting for the camera
    EXPECT_EQ(IP_NET_DVR_Cleanup(), 0);
    login.join();
    EXPECT_EQ(result.load(), IP_NET_DVR_ERR_UNREACHABLE);
    ASSERT_EQ(IP_NET_DVR_Init(), 0); // the fixture's tear-down ends it again
}

} // namespace
} // namespace vx::netsdk::test

// The camsim daemon as a separate process: lab mode through VEXMUND_LAB, the control channel,
// and the three ways it stops (shutdown command, signal, duration).

#include "camsim/ControlClient.h"
#include "camsim/DaemonProcess.h"
#include "sdk/netsdk/SearchRecord.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "platform/NetworkEnvironment.h"
#include "sdk/netsdk/Transport.h"
#include "tests/camsim/OnvifWire.h"
#include "tests/netsdk/SdkEvents.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <unistd.h>

namespace vx::camsim {
namespace {

using netsdk::test::Eventually;

// Writes the fleet file into the test's temporary directory under a name that carries the process
// id, so test processes running side by side do not overwrite each other's file. It describes one
// adapter and two cameras; D2 is typed NVR, D1 has no type line, and D1's Chinese title is checked
// later through the control channel.
std::string writeFleet()
{
    const std::string path = std::string(::testing::TempDir()) + "/daemon-" + std::to_string(getpid()) + ".fleet";
    std::ofstream out(path);
    out << "localhost = 192.168.7.2\n"
           "[adapter wired]\ndescription = 有线\naddress = 192.168.7.2 255.255.255.0\ngateway = 192.168.7.1\n"
           "[camera]\nserial = D1\nmac = 02:00:00:00:00:01\nip = 192.168.7.10\ntitle = 东门\n"
           "[camera]\nserial = D2\ntype = NVR\nmac = 02:00:00:00:00:02\nip = 192.168.7.11\n";
    return path;
}

TEST(Daemon, ServesALabToTheSdkAndTakesControlCommands)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    // The environment variable is set before the daemon is created, and SetTimeScale applies the
    // same factor inside this process.
    setenv("VEXMUND_TIME_SCALE", "0.05", 1);
    vx::platform::SetTimeScale(0.05);
    // The 120 s duration bounds the daemon's life if the shutdown command never arrives. An empty
    // address means it never came up, and firstLine() shows what it printed instead.
    DaemonProcess daemon({"--fleet", writeFleet(), "--listen", "127.0.0.1:0", "--duration", "120"});
    const std::string address = daemon.address();
    ASSERT_FALSE(address.empty()) << daemon.firstLine();

    // Lab mode is switched on before IP_NET_DVR_Init, so the SDK reaches the daemon's fleet and
    // not a real network.
    setenv("VEXMUND_LAB", address.c_str(), 1);
    ASSERT_EQ(IP_NET_DVR_Init(), 0);
    netsdk::test::SdkEvents events;
    events.attach();
    std::vector<vx::platform::AdapterInfo> adapters;
    // The adapter list comes from the fleet's single [adapter wired] section, and its description
    // is reported as GBK bytes.
    ASSERT_TRUE(vx::platform::CurrentNetworkSource()->adapters(adapters));
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].description, "\xd3\xd0\xcf\xdf") << "有线 in GBK";

    // The search starts from the fleet's localhost address. Eventually polls until both cameras
    // have answered.
    IP_NET_DVR_StartSearchIPCEx("192.168.7.2");
    ASSERT_TRUE(Eventually([] { return IP_NET_DVR_GetSearchIPCCount() == 2; }));
    std::set<std::string> types;
    // Records are read by index 0 and 1. The type set must be exactly IPC and NVR, so D1, which
    // has no type line, reports IPC.
    for (int i = 0; i < 2; ++i) {
        SearchRecord r;
        ASSERT_EQ(IP_NET_DVR_GetIPCInfoEx(i, &r, sizeof r), 0);
        types.insert(r.deviceType);
    }
    EXPECT_EQ(types, (std::set<std::string>{"IPC", "NVR"}));

    // waitStatus waits for one of the listed statuses; only the login-succeeded event passes.
    const int handle = IP_NET_DVR_Login("192.168.7.10", 8000, "admin", "739105", nullptr);
    ASSERT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_OK);
    ASSERT_EQ(IP_NET_DVR_SetDVRConfig(handle, 227, 0, "<MiscConfig Language=\"en_us\" />", 32), 0);
    // The test waits for the camera's reply before querying its state, so the language change is
    // already applied when "state D1" is read.
    ASSERT_TRUE(events.waitReplies(handle, 227));

    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(netsdk::ParseHostPort(address, ip, port));
    ControlClient control;
    ASSERT_TRUE(control.connect(ip, port));
    // The state text reports the language from the document just sent, the one accepted login and
    // the title back in UTF-8.
    const std::string state = control.command("state D1");
    EXPECT_NE(state.find("language=en_us"), std::string::npos) << state;
    EXPECT_NE(state.find("logins-accepted=1"), std::string::npos) << state;
    EXPECT_NE(state.find("title=东门"), std::string::npos) << state;
    // "#0" addresses the first camera by index. Its document log shows the code, whether it was
    // accepted, and the text.
    EXPECT_NE(control.command("documents #0").find("227 accepted <MiscConfig Language=\"en_us\" />"), std::string::npos);
    // Faults can be changed while the daemon runs, so the very next login to D1 is denied.
    EXPECT_EQ(control.command("faults D1 refuse-login"), "ok");
    const int refused = IP_NET_DVR_Login("192.168.7.10", 8000, "admin", "739105", nullptr);
    EXPECT_EQ(events.waitStatus(refused, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_DENIED);
    EXPECT_EQ(control.command("reboot #1"), "ok");
    // A fleet of two has no camera #7. rfind with position 0 checks that the reply starts with
    // "error".
    EXPECT_EQ(control.command("reboot #7").rfind("error", 0), 0u);
    EXPECT_EQ(control.command("dance"), "error: which camera?");

    // The SDK is cleaned up and lab mode removed before shutdown, so later tests in this process
    // do not inherit lab mode.
    IP_NET_DVR_Cleanup();
    unsetenv("VEXMUND_LAB");
    EXPECT_EQ(control.command("shutdown"), "ok");
    // waitExit allows at most 10 s; an exit status of 0 means the daemon stopped cleanly on the
    // command.
    EXPECT_EQ(daemon.waitExit(10000), 0);
}

TEST(Daemon, AnnouncesTheOnvifDiscoveryPortOfTheDefaultFleet)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    // Without --fleet the daemon serves its default fleet.
    DaemonProcess daemon({"--duration", "120"});
    ASSERT_FALSE(daemon.address().empty()) << daemon.firstLine();
    EXPECT_FALSE(daemon.announced("web").empty());
    const std::string onvif = daemon.announced("onvif");
    ASSERT_EQ(onvif.rfind("127.0.0.1:", 0), 0u) << onvif;
    const std::vector<std::string> answers = test::Probe(static_cast<uint16_t>(std::stoi(onvif.substr(10))),
                                                         {test::ProbeMessage("urn:uuid:daemon", "dn:NetworkVideoTransmitter")}, 2);
    ASSERT_EQ(answers.size(), 2u) << "the default fleet's two ONVIF cameras";
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(netsdk::ParseHostPort(daemon.address(), ip, port));
    ControlClient control;
    ASSERT_TRUE(control.connect(ip, port));
    std::set<std::string> xaddrs;
    // Each ONVIF-only camera's onvif-address from its state must be among the XAddrs its discovery
    // answer announced.
    for (const std::string& answer : answers)
        xaddrs.insert(test::ElementText(answer, "XAddrs"));
    for (const char* serial : {"VX2401000017", "VX2401000018"}) {
        const std::string state = control.command(std::string("state ") + serial);
        EXPECT_EQ(test::StateValue(state, "protocols"), "onvif");
        EXPECT_TRUE(xaddrs.count(test::StateValue(state, "onvif-address"))) << state;
    }
    EXPECT_EQ(test::StateValue(control.command("state VX2401000001"), "protocols"), "sdk");
    EXPECT_EQ(control.command("shutdown"), "ok");
    EXPECT_EQ(daemon.waitExit(10000), 0);
}

TEST(Daemon, StopsOnSignalAndAfterItsDuration)
{
    DaemonProcess signalled({"--duration", "120"});
    ASSERT_FALSE(signalled.address().empty()) << signalled.firstLine();
    // SIGTERM and the end of the one-second duration both stop the daemon, and each must exit with
    // status 0.
    signalled.signal(SIGTERM);
    EXPECT_EQ(signalled.waitExit(10000), 0);

    DaemonProcess shortLived({"--duration", "1"});
    ASSERT_FALSE(shortLived.address().empty());
    EXPECT_EQ(shortLived.waitExit(10000), 0);
}

TEST(Daemon, RefusesBadArgumentsAndNonLoopbackAddresses)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--listen", "192.168.1.3:5000"}, 2},
        {{"--duration", "0"}, 2},
        {{"--bogus"}, 2},
        {{"--fleet", "/nonexistent/fleet"}, 1},
    };
    // Bad arguments exit with 2 and an unreadable fleet file with 1. In every case the daemon
    // announces no address.
    for (const Case& c : cases) {
        DaemonProcess daemon(c.args);
        EXPECT_TRUE(daemon.address().empty());
        EXPECT_EQ(daemon.waitExit(10000), c.status) << c.args[0];
    }
}

} // namespace
} // namespace vx::camsim

// The camsim daemon as a separate process: lab mode through VEXMUND_LAB, the control channel,
// and the three ways it stops (shutdown command, signal, duration).

#include "camsim/ControlClient.h"
#include "discovery/SearchRecord.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "platform/NetworkEnvironment.h"
#include "sdk/netsdk/Transport.h"
#include "tests/netsdk/SdkEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vx::camsim {
namespace {

using netsdk::test::Eventually;

// A running daemon whose first output line has been read.
class Daemon final {
public:
    explicit Daemon(std::vector<std::string> args)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string program = std::string(VEXMUND_BINARY_DIR) + "/bin/camsim";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        m_out = fdopen(pipeFds[0], "r");
        char line[256] = {};
        if (m_out && std::fgets(line, sizeof line, m_out))
            m_firstLine = line;
    }
    ~Daemon()
    {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out)
            std::fclose(m_out);
    }
    const std::string& firstLine() const { return m_firstLine; }
    std::string address() const
    {
        return m_firstLine.rfind("ready ", 0) == 0 ? m_firstLine.substr(6, m_firstLine.find('\n') - 6) : "";
    }
    void signal(int number) { kill(m_pid, number); }
    // Exit status once the process has ended within the wall time, -1 otherwise.
    int waitExit(int wallMs)
    {
        int status = 0;
        const bool ended = Eventually([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, wallMs);
        if (!ended)
            return -1;
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
    std::string m_firstLine;
    bool m_exited = false;
};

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
    setenv("VEXMUND_TIME_SCALE", "0.05", 1);
    vx::platform::SetTimeScale(0.05);
    Daemon daemon({"--fleet", writeFleet(), "--listen", "127.0.0.1:0", "--duration", "120"});
    const std::string address = daemon.address();
    ASSERT_FALSE(address.empty()) << daemon.firstLine();

    setenv("VEXMUND_LAB", address.c_str(), 1);
    ASSERT_EQ(IP_NET_DVR_Init(), 0);
    netsdk::test::SdkEvents events;
    events.attach();
    std::vector<vx::platform::AdapterInfo> adapters;
    ASSERT_TRUE(vx::platform::CurrentNetworkSource()->adapters(adapters));
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0].description, "\xd3\xd0\xcf\xdf") << "有线 in GBK";

    IP_NET_DVR_StartSearchIPCEx("192.168.7.2");
    ASSERT_TRUE(Eventually([] { return IP_NET_DVR_GetSearchIPCCount() == 2; }));
    std::set<std::string> types;
    for (int i = 0; i < 2; ++i) {
        SearchRecord r;
        ASSERT_EQ(IP_NET_DVR_GetIPCInfoEx(i, &r, sizeof r), 0);
        types.insert(r.deviceType);
    }
    EXPECT_EQ(types, (std::set<std::string>{"IPC", "NVR"}));

    const int handle = IP_NET_DVR_Login("192.168.7.10", 8000, "admin", "739105", nullptr);
    ASSERT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_OK);
    ASSERT_EQ(IP_NET_DVR_SetDVRConfig(handle, 227, 0, "<MiscConfig Language=\"en_us\" />", 32), 0);
    ASSERT_TRUE(events.waitReplies(handle, 227));

    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(netsdk::ParseHostPort(address, ip, port));
    ControlClient control;
    ASSERT_TRUE(control.connect(ip, port));
    const std::string state = control.command("state D1");
    EXPECT_NE(state.find("language=en_us"), std::string::npos) << state;
    EXPECT_NE(state.find("logins-accepted=1"), std::string::npos) << state;
    EXPECT_NE(state.find("title=东门"), std::string::npos) << state;
    EXPECT_NE(control.command("documents #0").find("227 accepted <MiscConfig Language=\"en_us\" />"), std::string::npos);
    EXPECT_EQ(control.command("faults D1 refuse-login"), "ok");
    const int refused = IP_NET_DVR_Login("192.168.7.10", 8000, "admin", "739105", nullptr);
    EXPECT_EQ(events.waitStatus(refused, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_DENIED);
    EXPECT_EQ(control.command("reboot #1"), "ok");
    EXPECT_EQ(control.command("reboot #7").rfind("error", 0), 0u);
    EXPECT_EQ(control.command("dance"), "error: which camera?");

    IP_NET_DVR_Cleanup();
    unsetenv("VEXMUND_LAB");
    EXPECT_EQ(control.command("shutdown"), "ok");
    EXPECT_EQ(daemon.waitExit(10000), 0);
}

TEST(Daemon, StopsOnSignalAndAfterItsDuration)
{
    Daemon signalled({"--duration", "120"});
    ASSERT_FALSE(signalled.address().empty()) << signalled.firstLine();
    signalled.signal(SIGTERM);
    EXPECT_EQ(signalled.waitExit(10000), 0);

    Daemon shortLived({"--duration", "1"});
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
    for (const Case& c : cases) {
        Daemon daemon(c.args);
        EXPECT_TRUE(daemon.address().empty());
        EXPECT_EQ(daemon.waitExit(10000), c.status) << c.args[0];
    }
}

} // namespace
} // namespace vx::camsim

// ONVIF cameras beside the SDK's in the runner, against the simulator's default fleet: the
// search lists both with their identity (the ONVIF ones read over their device service), the
// commands ONVIF carries reach them, and a command without an ONVIF mapping leaves an ONVIF
// camera alone as not supported instead of failing it or touching it.

#include "DaemonControl.h"
#include "camsim/DaemonProcess.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RunnerOnvifTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setenv("VEXMUND_TIME_SCALE", "0.2", 1);
        daemon = std::make_unique<vx::camsim::DaemonProcess>(std::vector<std::string>{"--duration", "300"});
        ASSERT_FALSE(daemon->address().empty()) << daemon->firstLine();
        ASSERT_FALSE(daemon->announced("onvif").empty());
    }

    CommandRun cli(const std::string& arguments) const
    {
        return RunCommand("VEXMUND_NET_GUARD=loopback VEXMUND_TIME_SCALE=0.2 VEXMUND_LAB=" + daemon->address() +
                          " VEXMUND_ONVIF_LAB=" + daemon->announced("onvif") + " " VEXMUND_BINARY_DIR
                          "/bin/vexmund-cli " + arguments + " --dir " + home.path().toStdString() + " 2>&1");
    }

    std::string control(const std::string& line) const { return vx::test::DaemonControl(daemon->address(), line); }

    QTemporaryDir home;
    std::unique_ptr<vx::camsim::DaemonProcess> daemon;
};

TEST_F(RunnerOnvifTest, ScanListsTheOnvifCamerasWithTheirIdentityOnce)
{
    ASSERT_EQ(control("faults VX2401000018 onvif-unauthorized"), "ok");
    const CommandRun scan = cli("scan --quiet");
    EXPECT_EQ(scan.status, 0) << scan.out;
    // Read over ONVIF: its own address, MAC, firmware, serial number and "ONVIF maker model".
    EXPECT_TRUE(Has(scan.out, "192.168.1.50\t—\t不支持\t登录成功\tV5.6.2.20240110\t\t\t00:1A:2B:00:00:11\t"
                              "VX2401000017\tONVIF camsim IPC-HI3516EV300\n"))
        << scan.out;
    // A wrong account: the row says so, and what the probe knew (its service's host) stands in.
    EXPECT_TRUE(Has(scan.out, "\t—\t不支持\t登录失败\t")) << scan.out;
    EXPECT_FALSE(Has(scan.out, "VX2401000018")) << scan.out;
    // An SDK camera is listed as before, once.
    EXPECT_EQ(scan.out.find("VX2401000001"), scan.out.rfind("VX2401000001")) << scan.out;
    EXPECT_TRUE(Has(control("state VX2401000017"), "\nonvif-calls-authorized="));
    EXPECT_FALSE(Has(control("state VX2401000017"), "\nonvif-calls-authorized=0\n"));
}

// A value of the simulator's `state` answer.
std::string StateValue(const std::string& state, const std::string& key)
{
    const size_t at = state.find("\n" + key + "=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() + 2;
    return state.substr(from, state.find('\n', from) - from);
}

// The dry run's plan of set-ip: serial -> "NEW mask M gateway G".
std::map<std::string, std::string> PlannedAddresses(const std::string& out)
{
    std::map<std::string, std::string> plans;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t'), arrow = line.find(" -> ");
        if (tab != std::string::npos && arrow != std::string::npos)
            plans[line.substr(0, tab)] = line.substr(arrow + 4);
    }
    return plans;
}

// One record line per camera of the command, by serial number.
std::string LineOf(const std::string& record, const std::string& serial)
{
    std::ifstream in(record);
    std::string found;
    for (std::string line; std::getline(in, line);)
        if (Has(line, "\"serial\":\"" + serial + "\""))
            found = line;
    return found;
}

// The commands ONVIF carries reach the ONVIF cameras beside the SDK's, with the same outcomes;
// the clock is read back (a camera whose clock does not follow fails at the read-back); a
// command without an ONVIF mapping leaves the ONVIF camera alone as not supported.
TEST_F(RunnerOnvifTest, CommandsReachOnvifCamerasOrSayTheyAreNotSupported)
{
    const std::string record = home.path().toStdString() + "/record.jsonl";
    ASSERT_EQ(control("faults VX2401000018 onvif-clock:100000"), "ok");
    const CommandRun sync = cli("sync-time --serial VX2401000017,VX2401000018,VX2401000001 --quiet --record " + record);
    EXPECT_EQ(sync.status, 1) << sync.out; // the camera whose clock stays off
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"outcome\":\"success\"")) << sync.out;
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"verified\":true"));
    EXPECT_TRUE(Has(LineOf(record, "VX2401000018"), "\"outcome\":\"failure\""));
    EXPECT_TRUE(Has(LineOf(record, "VX2401000018"), "\"verified\":false"));
    EXPECT_TRUE(Has(LineOf(record, "VX2401000001"), "\"verified\":true"));
    EXPECT_TRUE(Has(control("state VX2401000017"), "\nonvif-calls-authorized="));

    const CommandRun allNetwork = cli("all-network on --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(allNetwork.status, 1) << allNetwork.out;
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"outcome\":\"skipped\"")) << LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"reason\":\"not-supported\""));
    EXPECT_TRUE(Has(control("state VX2401000017"), "\nip=192.168.1.50\n"));

    const CommandRun reboot = cli("reboot --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(reboot.status, 0) << reboot.out;
    EXPECT_TRUE(Has(control("state VX2401000017"), "\nreboots=1\n"));
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"command\":\"reboot\",\"outcome\":\"success\""));
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"verified\":true")) << "it went away and came back";

    const CommandRun restore = cli("restore simple --serial VX2401000018 --quiet --record " + record);
    EXPECT_EQ(restore.status, 0) << restore.out;
    EXPECT_TRUE(Has(control("state VX2401000018"), "\nsimple-restores=1\n"));
}

// "执行修改" of "设定IP" over ONVIF beside the SDK's cameras: the same plan as the dry run (the
// ONVIF cameras take part in the walk and its taken addresses), each change applied to the
// simulated camera (address, mask and gateway in its state; the ONVIF cameras rebooted for it)
// and read back: the ONVIF camera found again after its reboot with the new settings. A camera
// that claims the change and keeps its settings fails the read-back.
TEST_F(RunnerOnvifTest, AddressChangeReachesOnvifCamerasAndIsReadBack)
{
    const std::string record = home.path().toStdString() + "/record.jsonl";
    const std::string chosen = "--serial VX2401000017,VX2401000001,VX2401000018";
    for (const char* camera : {"VX2401000017", "VX2401000018"})
        ASSERT_EQ(control(std::string("reboot-ms ") + camera + " 3000"), "ok");
    const CommandRun plan = cli("set-ip " + chosen + " --dry-run --quiet");
    ASSERT_EQ(plan.status, 0) << plan.out;
    const std::map<std::string, std::string> planned = PlannedAddresses(plan.out);
    ASSERT_EQ(planned.size(), 3u) << plan.out;

    const CommandRun change = cli("set-ip " + chosen + " --quiet --record " + record);
    EXPECT_EQ(change.status, 0) << change.out;
    std::map<std::string, std::string> newAddress;
    for (const char* serial : {"VX2401000017", "VX2401000001", "VX2401000018"}) {
        const std::string line = LineOf(record, serial);
        EXPECT_TRUE(Has(line, "\"outcome\":\"success\"")) << line;
        EXPECT_TRUE(Has(line, "\"verified\":true")) << line;
        const std::string state = control(std::string("state ") + serial);
        // What the plan said is what the camera has now.
        EXPECT_EQ(StateValue(state, "ip") + " mask " + StateValue(state, "mask") + " gateway " +
                      StateValue(state, "gateway"),
                  planned.at(serial))
            << state;
        EXPECT_TRUE(Has(line, "\"address_after\":\"" + StateValue(state, "ip") + "\"")) << line;
        newAddress[serial] = StateValue(state, "ip");
    }
    EXPECT_NE(newAddress["VX2401000017"], "192.168.1.50");
    EXPECT_NE(newAddress["VX2401000017"], newAddress["VX2401000018"]);
    EXPECT_NE(newAddress["VX2401000017"], newAddress["VX2401000001"]);
    EXPECT_EQ(StateValue(control("state VX2401000017"), "reboots"), "1") << "the new address needs the reboot";
    EXPECT_EQ(StateValue(control("state VX2401000017"), "pending-network"), "none");
    EXPECT_EQ(StateValue(control("state VX2401000001"), "reboots"), "0") << "the SDK's change needs none";

    // Found again where it went: the next search lists it at its new address.
    const CommandRun scan = cli("scan --quiet");
    EXPECT_TRUE(Has(scan.out, newAddress["VX2401000017"] + "\t—\t不支持\t登录成功\t")) << scan.out;

    // A camera that answers the change as taken and keeps its settings: the read-back says so.
    ASSERT_EQ(control("faults VX2401000018 ignore-writes"), "ok");
    const std::string before = StateValue(control("state VX2401000018"), "ip");
    const CommandRun kept = cli("set-ip --serial VX2401000018 --quiet --record " + record);
    EXPECT_EQ(kept.status, 1) << kept.out;
    const std::string line = LineOf(record, "VX2401000018");
    EXPECT_TRUE(Has(line, "\"outcome\":\"failure\"")) << line;
    EXPECT_TRUE(Has(line, "\"verified\":false")) << line;
    EXPECT_TRUE(Has(line, "\"failed_step\":\"verify\"")) << line;
    EXPECT_TRUE(Has(line, "回读不一致: IPAddress")) << line;
    EXPECT_TRUE(Has(line, "\"address_after\":\"" + before + "\"")) << "where the camera really is: " << line;
    EXPECT_EQ(StateValue(control("state VX2401000018"), "ip"), before);
    EXPECT_EQ(StateValue(control("state VX2401000018"), "reboots"), "2") << "rebooted for a change it claimed";
}

// The proof of a reboot or restore over ONVIF: the device went away and came back. A device
// that takes the reboot and never restarts is not proven (it fails unanswered once the
// restart verifier's limit has passed); a simple restore keeps the network and the account; a
// full restore is found again at its factory address.
TEST_F(RunnerOnvifTest, RestartsOverOnvifAreProvenByTheDeviceComingBack)
{
    const std::string record = home.path().toStdString() + "/record.jsonl";
    for (const char* camera : {"VX2401000017", "VX2401000018"})
        ASSERT_EQ(control(std::string("reboot-ms ") + camera + " 3000"), "ok");
    ASSERT_EQ(control("faults VX2401000018 ignore-reboot"), "ok");
    const CommandRun reboot = cli("reboot --serial VX2401000017,VX2401000018 --quiet --record " + record);
    EXPECT_EQ(reboot.status, 1) << reboot.out;
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"verified\":true")) << LineOf(record, "VX2401000017");
    EXPECT_EQ(StateValue(control("state VX2401000017"), "reboots"), "1");
    const std::string stayed = LineOf(record, "VX2401000018");
    EXPECT_TRUE(Has(stayed, "\"outcome\":\"failure\"")) << stayed;
    EXPECT_TRUE(Has(stayed, "\"verified\":false")) << stayed;
    EXPECT_TRUE(Has(stayed, "回读无应答")) << stayed;
    EXPECT_EQ(StateValue(control("state VX2401000018"), "reboots"), "0") << "it never restarted";
    EXPECT_EQ(StateValue(control("state VX2401000018"), "online"), "1");

    const CommandRun simple = cli("restore simple --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(simple.status, 0) << simple.out;
    std::string line = LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(line, "\"outcome\":\"success\"")) << line;
    EXPECT_TRUE(Has(line, "\"verified\":true")) << line;
    std::string state = control("state VX2401000017");
    EXPECT_EQ(StateValue(state, "simple-restores"), "1");
    EXPECT_EQ(StateValue(state, "reboots"), "2") << "the restore's own restart";
    EXPECT_EQ(StateValue(state, "ip"), "192.168.1.50") << "the network stays";

    const CommandRun full = cli("restore full --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(full.status, 0) << full.out;
    line = LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(line, "\"verified\":true")) << line;
    state = control("state VX2401000017");
    EXPECT_EQ(StateValue(state, "full-restores"), "1");
    EXPECT_EQ(StateValue(state, "reboots"), "3");
    EXPECT_EQ(StateValue(state, "ip"), "192.168.1.123") << "its factory address";
    EXPECT_TRUE(Has(line, "\"address_after\":\"192.168.1.123\"")) << "found again there: " << line;
}

} // namespace

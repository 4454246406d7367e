// ONVIF cameras beside the SDK's in the runner, against the simulator's default fleet: the
// search lists both with their identity (the ONVIF ones read over their device service), the
// commands ONVIF carries reach them, and a command without an ONVIF mapping leaves an ONVIF
// camera alone as not supported instead of failing it or touching it. The firmware upgrade of
// a file reaches the ONVIF cameras through their HTTP upgrade, checked in the simulator's state.

#include "DaemonControl.h"
#include "camsim/DaemonProcess.h"
#include "firmware/FmwPackageWriter.h"
#include "settings/SettingsFile.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value of one `key=value` line of the simulator's `state` answer; empty when missing.
std::string StateValue(const std::string& state, const std::string& key)
{
    std::istringstream lines(state);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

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
    std::string path(const std::string& name) const { return home.path().toStdString() + "/" + name; }
    // One key of a camera's state.
    std::string stateValue(const std::string& camera, const std::string& key) const
    {
        const std::string value = StateValue(control("state " + camera), key);
        return value.empty() ? "(no " + key + ")" : value;
    }
    // An image as the lab's ONVIF cameras take it: the version on its first line, then bytes
    // enough for the upload to show progress.
    std::string writeOnvifImage(const std::string& name, const std::string& version) const
    {
        std::string bytes = "ONVIF-TEST-FIRMWARE " + version + "\n";
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
            bytes += static_cast<char>(i * 7919 % 251);
        std::ofstream(path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }
    // One of our packages, for the SDK's cameras of the default fleet (platform HI3516EV300).
    std::string writePackage(const std::string& name, size_t imageBytes = 1000) const
    {
        vx::firmware::FmwPackageWriter writer;
        writer.setType(3);
        writer.addText(1, "vexmund");
        writer.addText(4, "IPC_HI3516EV300_V7.1.0.1_X");
        writer.addImage(0x10, std::vector<uint8_t>(imageBytes, 7));
        const std::vector<uint8_t> package = *writer.build();
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
        return path(name);
    }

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

// A camera that misbehaves ends with its own outcome while the other ONVIF camera's clock is set
// and read back: a device whose identity cannot be read (silent, refusing the account, a reply
// nested 10 000 deep, a device service outside loopback) is not found by its serial number; a
// call answered with a SOAP fault fails at its step; a clock the camera keeps 10 years off fails
// the read-back.
TEST_F(RunnerOnvifTest, EachFaultOfAnOnvifCameraEndsAsNamedWhileTheOtherGoesOn)
{
    const struct {
        const char* faults;
        const char* outcome;
        const char* reason;
    } cases[] = {
        {"onvif-silent", "not-found", "not-found"},
        {"onvif-unauthorized", "not-found", "not-found"},
        {"onvif-deep-reply", "not-found", "not-found"},
        {"onvif-foreign-xaddr", "not-found", "not-found"},
        {"onvif-fault:SetSystemDateAndTime", "failure", "clock-set"},
        {"onvif-clock:315360000", "failure", "verify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        ASSERT_EQ(control(std::string("faults VX2401000018 ") + c.faults), "ok");
        const std::string record = path(std::string("record-") + std::to_string(&c - cases) + ".jsonl");
        const CommandRun sync = cli("sync-time --serial VX2401000017,VX2401000018 --quiet --record " + record);
        EXPECT_EQ(sync.status, 1) << sync.out;
        const std::string good = LineOf(record, "VX2401000017");
        EXPECT_TRUE(Has(good, "\"outcome\":\"success\"")) << good;
        EXPECT_TRUE(Has(good, "\"verified\":true")) << good;
        const std::string bad = LineOf(record, "VX2401000018");
        EXPECT_TRUE(Has(bad, std::string("\"outcome\":\"") + c.outcome + "\"")) << bad;
        EXPECT_TRUE(Has(bad, std::string("\"reason\":\"") + c.reason + "\"")) << bad;
    }
    ASSERT_EQ(control("faults VX2401000018 none"), "ok");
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

// Two ONVIF cameras whose passwords are not the factory's: one named by its MAC (its endpoint
// reference holds it), one by its serial number (its name scope: it has no title).
constexpr const char* OwnPasswordsFleet = R"(localhost = 192.168.1.3
[adapter eth0]
address = 192.168.1.3 255.255.255.0
gateway = 192.168.1.1
[camera]
serial = VXS0001
mac = 00:1A:2B:00:01:01
ip = 192.168.1.10
[camera]
serial = VXO0002
mac = 00:1A:2B:00:01:02
ip = 192.168.1.60
protocols = onvif
title = West gate
password = gate-2
reboot-ms = 3000
[camera]
serial = VXO0003
mac = 00:1A:2B:00:01:03
ip = 192.168.1.61
protocols = onvif
user = operator
password = yard-3
)";

// --onvif-credentials: a camera the file names is read and commanded with its own account (its
// MAC or serial number as key); without the file it fails the login. A file that cannot be read
// or holds a malformed line ends the run before any camera is touched (exit 2, the line named,
// never the password).
TEST_F(RunnerOnvifTest, PerDeviceCredentialsReachCamerasWithTheirOwnPasswords)
{
    const std::string fleet = home.path().toStdString() + "/own.fleet";
    std::ofstream(fleet) << OwnPasswordsFleet;
    daemon.reset();
    daemon = std::make_unique<vx::camsim::DaemonProcess>(std::vector<std::string>{"--duration", "300", "--fleet", fleet});
    ASSERT_FALSE(daemon->announced("onvif").empty()) << daemon->firstLine();

    const CommandRun without = cli("scan --quiet");
    EXPECT_EQ(without.status, 0) << without.out;
    EXPECT_TRUE(Has(without.out, "VXS0001")) << without.out;
    EXPECT_FALSE(Has(without.out, "VXO0002")) << "refused, its identity unread: " << without.out;
    EXPECT_FALSE(Has(without.out, "VXO0003")) << without.out;
    EXPECT_TRUE(Has(without.out, "\t登录失败\t")) << without.out;
    EXPECT_NE(StateValue(control("state VXO0002"), "onvif-calls-refused"), "0");

    const std::string credentials = home.path().toStdString() + "/onvif.txt";
    struct Refused {
        const char* file;    // nullptr: a file that is not there
        const char* said;    // in the error
        const char* secret;  // never in the output
    } refused[] = {
        {"# accounts\n\n00-1a-2b-00-01-02 admin gate-2\n  VXO0003, operator, yard-3, more\n",
         "line 4: expected SERIAL-OR-MAC USER PASSWORD", "yard-3"},
        {"VXO0003 admin other\nVXO0009 admin x\nVXO0003 admin again\n", "line 3: VXO0003 was named on line 1 already",
         "again"},
        {"VXO0003 operator\n", "line 1: expected SERIAL-OR-MAC USER PASSWORD", "operator"},
        {nullptr, "cannot read", "gate-2"},
    };
    for (const Refused& r : refused) {
        const std::string path = r.file ? credentials : home.path().toStdString() + "/none.txt";
        if (r.file)
            std::ofstream(credentials) << r.file;
        const CommandRun run = cli("reboot --serial VXO0002 --quiet --onvif-credentials " + path);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_TRUE(Has(run.out, r.said)) << run.out;
        EXPECT_FALSE(Has(run.out, r.secret)) << run.out;
    }
    EXPECT_EQ(StateValue(control("state VXO0002"), "reboots"), "0") << "no camera was touched";

    std::ofstream(credentials) << "# per-camera ONVIF accounts\n\n"
                                  "00-1a-2b-00-01-02  admin  gate-2\n"
                                  "  VXO0003, operator, yard-3\n";
    const CommandRun with = cli("scan --quiet --onvif-credentials " + credentials);
    EXPECT_EQ(with.status, 0) << with.out;
    EXPECT_TRUE(Has(with.out, "192.168.1.60\t—\t不支持\t登录成功\t")) << with.out;
    EXPECT_TRUE(Has(with.out, "\tVXO0002\t")) << with.out;
    EXPECT_TRUE(Has(with.out, "192.168.1.61\t—\t不支持\t登录成功\t")) << with.out;
    EXPECT_TRUE(Has(with.out, "\tVXO0003\t")) << with.out;
    EXPECT_FALSE(Has(with.out, "gate-2") || Has(with.out, "yard-3")) << with.out;

    // Every command goes with the camera's account: a reboot reaches it and is proven, and no
    // call is refused on the way.
    const std::string record = home.path().toStdString() + "/record.jsonl";
    const std::string refusedBefore = StateValue(control("state VXO0002"), "onvif-calls-refused");
    const CommandRun reboot =
        cli("reboot --serial VXO0002 --json --record " + record + " --onvif-credentials " + credentials);
    EXPECT_EQ(reboot.status, 0) << reboot.out;
    EXPECT_EQ(StateValue(control("state VXO0002"), "reboots"), "1");
    EXPECT_EQ(StateValue(control("state VXO0002"), "onvif-calls-refused"), refusedBefore);
    const std::string line = LineOf(record, "VXO0002");
    EXPECT_TRUE(Has(line, "\"verified\":true")) << line;
    std::ifstream in(record);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(Has(recorded, "gate-2")) << recorded;
    EXPECT_FALSE(Has(reboot.out, "gate-2")) << reboot.out;
}

// The upgrade of a file over ONVIF: both ONVIF cameras take the image and come back with the
// version it names (verified by the version read back); a file a camera refuses fails with the
// camera's reason and changes nothing; a camera without the HTTP upgrade, and every ONVIF
// camera of a directory upgrade, is not supported; an upload address outside loopback is
// refused before anything is sent.
TEST_F(RunnerOnvifTest, UpgradeOfAFileOverOnvif)
{
    const std::string record = path("record.jsonl");
    const std::string image = writeOnvifImage("onvif.img", "V9.1.0.7");
    const std::map<std::string, std::string> before{{"VX2401000017", stateValue("VX2401000017", "firmware")},
                                                    {"VX2401000018", stateValue("VX2401000018", "firmware")}};
    const CommandRun both = cli("upgrade " + image + " --serial VX2401000017,VX2401000018 --record " + record);
    EXPECT_EQ(both.status, 0) << both.out;
    for (const char* camera : {"VX2401000017", "VX2401000018"}) {
        SCOPED_TRACE(camera);
        EXPECT_EQ(stateValue(camera, "firmware"), "V9.1.0.7");
        EXPECT_EQ(stateValue(camera, "onvif-upload").substr(0, 8), "3145728 ");
        EXPECT_TRUE(Has(stateValue(camera, "onvif-upload"), " accepted V9.1.0.7"));
        EXPECT_EQ(stateValue(camera, "reboots"), "1");
        const std::string line = LineOf(record, camera);
        EXPECT_TRUE(Has(line, "\"outcome\":\"success\"")) << line;
        EXPECT_TRUE(Has(line, "\"verified\":true")) << line;
        EXPECT_TRUE(Has(line, "\"firmware_before\":\"" + before.at(camera) + "\"")) << line;
        EXPECT_TRUE(Has(line, "\"firmware_after\":\"V9.1.0.7\"")) << line;
        EXPECT_TRUE(Has(line, "\"status\":\"升级成功\"")) << line;
    }
    // The steps as they went, for each camera.
    for (const char* step : {"login done", "submit done", "upload started", "upload done", "restart-login done",
                             "identity done", "version-compare done"}) {
        EXPECT_TRUE(Has(both.out, std::string("VX2401000017 192.168.1.50 ") + step)) << step << "\n" << both.out;
        EXPECT_TRUE(Has(both.out, std::string("VX2401000018 192.168.1.51 ") + step)) << step << "\n" << both.out;
    }

    // What each case does to VX2401000017 (the fault set first), and what stays of it.
    const std::string foreign = path("maker.img");
    std::ofstream(foreign) << "MAKER-IMAGE 2.0\n" << std::string(4096, 'x');
    std::filesystem::create_directory(path("folder"));
    writePackage("folder/fw.bin", 4000); // large enough for the directory upgrade to list it
    const struct {
        const char* name;
        const char* faults;
        std::string argument;
        const char* outcome;
        const char* reasonOrStep; // the record's reason
        const char* status;       // the record's status text, its start
        const char* upload;       // the camera's last upload afterwards, its start ("" for unchanged)
    } cases[] = {
        {"a foreign image is refused by the camera", "none", foreign, "failure", "verify",
         "该文件不能升级: not an image for this camera", "4112 "},
        {"no HTTP upgrade offered", "onvif-no-upgrade", image, "skipped", "not-supported", "不支持", ""},
        {"the upload address lies outside loopback", "onvif-foreign-upload", image, "failure", "submit",
         "设备的上传地址不在本机回环网段，已拒绝", ""},
        {"a folder's choice has no ONVIF form", "none", path("folder"), "skipped", "not-supported", "不支持", ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        ASSERT_EQ(control(std::string("faults VX2401000017 ") + item.faults), "ok");
        const std::string uploadBefore = stateValue("VX2401000017", "onvif-upload");
        const CommandRun run = cli("upgrade " + item.argument + " --serial VX2401000017 --record " + record);
        EXPECT_EQ(run.status, 1) << run.out;
        const std::string line = LineOf(record, "VX2401000017");
        EXPECT_TRUE(Has(line, std::string("\"outcome\":\"") + item.outcome + "\"")) << line;
        EXPECT_TRUE(Has(line, std::string("\"reason\":\"") + item.reasonOrStep + "\"")) << line;
        EXPECT_TRUE(Has(line, std::string("\"status\":\"") + item.status)) << line;
        EXPECT_EQ(stateValue("VX2401000017", "firmware"), "V9.1.0.7");
        EXPECT_EQ(stateValue("VX2401000017", "reboots"), "1");
        if (*item.upload) {
            EXPECT_EQ(stateValue("VX2401000017", "onvif-upload").substr(0, 5), item.upload);
            EXPECT_TRUE(Has(stateValue("VX2401000017", "onvif-upload"), " refused "));
        } else {
            EXPECT_EQ(stateValue("VX2401000017", "onvif-upload"), uploadBefore);
        }
    }
}

// Our own package in a mixed run: the SDK camera installs it, the ONVIF camera is refused with
// the reason (nothing is sent to it).
TEST_F(RunnerOnvifTest, OurPackageUpgradesTheSdkCamerasAndIsRefusedForOnvifOnes)
{
    const std::string record = path("record.jsonl");
    const std::string package = writePackage("fw.bin");
    const CommandRun run = cli("upgrade " + package + " --serial VX2401000001,VX2401000017 --record " + record);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(stateValue("VX2401000001", "firmware"), "V7.1.0.1");
    EXPECT_TRUE(Has(LineOf(record, "VX2401000001"), "\"outcome\":\"success\"")) << LineOf(record, "VX2401000001");
    const std::string onvif = LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(onvif, "\"outcome\":\"failure\"")) << onvif;
    EXPECT_TRUE(Has(onvif, "\"reason\":\"package\"")) << onvif;
    EXPECT_TRUE(Has(onvif, "\"status\":\"本工具的固件包不能用于ONVIF设备\"")) << onvif;
    EXPECT_EQ(stateValue("VX2401000017", "onvif-upload"), "none");
    EXPECT_EQ(stateValue("VX2401000017", "firmware"), "V5.6.2.20240110");
}

// The dry run plans an ONVIF camera's upgrade by the ONVIF rules and sends it nothing.
TEST_F(RunnerOnvifTest, DryRunPlansTheOnvifUpgradeAndSendsNothing)
{
    std::filesystem::create_directory(path("folder"));
    const struct {
        std::string argument;
        std::string plan;
    } cases[] = {
        {writeOnvifImage("onvif.img", "V9.3.0.1"),
         "upgrade over ONVIF with " + path("onvif.img") + " to V9.3.0.1 (now V5.6.2.20240110)"},
        {writePackage("fw.bin"), "not upgraded: 本工具的固件包不能用于ONVIF设备"},
        {path("folder"), "not supported"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.argument);
        const CommandRun run = cli("upgrade " + item.argument + " --serial VX2401000017 --dry-run --quiet");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(Has(run.out, "VX2401000017\t")) << run.out;
        EXPECT_TRUE(Has(run.out, item.plan)) << run.out;
    }
    EXPECT_EQ(stateValue("VX2401000017", "onvif-upload"), "none");
    EXPECT_EQ(stateValue("VX2401000017", "firmware"), "V5.6.2.20240110");
}

// A camera that goes silent (it takes connections and requests and never answers) while it
// restarts into the image it accepted fails within the bounds of the wait for its return,
// while the other camera of the run is upgraded and the command ends.
TEST_F(RunnerOnvifTest, ACameraSilentAfterItsUploadFailsWhileTheOtherIsUpgraded)
{
    const std::string record = path("record.jsonl");
    const std::string image = writeOnvifImage("onvif.img", "V9.2.0.1");
    CommandRun run;
    std::thread runner([&] { run = cli("upgrade " + image + " --serial VX2401000017,VX2401000018 --record " + record); });
    // Silent from the moment it has taken the image: it restarts 1 s (nominal) after, and is
    // off for its 20 s reboot, long before it could answer the tool again.
    bool silenced = false;
    for (int i = 0; i < 12000 && !silenced; ++i) {
        if (Has(control("upgrades VX2401000018"), "accepted"))
            silenced = control("faults VX2401000018 onvif-silent") == "ok";
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    runner.join();
    ASSERT_TRUE(silenced) << run.out;
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(stateValue("VX2401000017", "firmware"), "V9.2.0.1");
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"verified\":true")) << LineOf(record, "VX2401000017");
    const std::string silent = LineOf(record, "VX2401000018");
    EXPECT_TRUE(Has(silent, "\"outcome\":\"failure\"")) << silent;
    EXPECT_TRUE(Has(silent, "\"reason\":\"restart-login\"")) << silent;
    EXPECT_TRUE(Has(silent, "\"status\":\"设备重启后未恢复\"")) << silent;
    // The camera did install the image: only the tool could not see it back.
    EXPECT_EQ(stateValue("VX2401000018", "firmware"), "V9.2.0.1");
}

// `apply --sections` over the ONVIF cameras: the title and both encoders reach each camera's
// state and read back equal, recorded as verified successes that left something out
// (`not-supported`: the overlay's transparency, the rate control...); a section ONVIF does not
// carry leaves the cameras alone, skipped as not supported. The title command (`osd`) carries
// the same Overlay section.
TEST_F(RunnerOnvifTest, ApplyGivesOnvifCamerasTheSectionsThatMap)
{
    {
        vx::settings::SettingsFile file(home.path().toStdString());
        vx::settings::ConfigSettings& block = file.settings();
        std::strncpy(block.overlay.Title, "Runner Gate", sizeof block.overlay.Title - 1);
        block.overlay.titlePosition = 3; // lower left
        auto& e = block.encode;
        e.mainFormat = e.subFormat = 0;
        e.H265plus = e.H265subplus = 0;
        e.mainResolution = 8; // 720P
        e.mainFrameRate = 14; // 15 fps
        e.mainBitRate = 1500;
        e.mainInitquant = 25;
        e.subResolution = 7;  // 640X360
        e.subFrameRate = 9;   // 10 fps
        e.subBitRate = 256;
        e.subInitquant = 20;
        e.EncodeProfile = 0;  // Main
        ASSERT_EQ(file.SaveSettings(), vx::settings::kSettingsSaved);
    }
    const std::string record = home.path().toStdString() + "/record.jsonl";
    const CommandRun apply =
        cli("apply --sections Overlay,Encode --serial VX2401000017,VX2401000018 --quiet --record " + record);
    EXPECT_EQ(apply.status, 0) << apply.out;
    for (const std::string serial : {"VX2401000017", "VX2401000018"}) {
        SCOPED_TRACE(serial);
        const std::string line = LineOf(record, serial);
        EXPECT_TRUE(Has(line, "\"outcome\":\"success\"")) << line;
        EXPECT_TRUE(Has(line, "\"verified\":true")) << line;
        EXPECT_TRUE(Has(line, "\"reason\":\"not-supported\"")) << line;
        const std::string state = control("state " + serial);
        EXPECT_EQ(StateValue(state, "onvif-osd-OSD_Title"), "LowerLeft Plain Runner Gate");
        EXPECT_EQ(StateValue(state, "onvif-encoder-main"), "H264 1280x720 15fps 1500kbps gov25 Main quality3");
        EXPECT_EQ(StateValue(state, "onvif-encoder-sub"), "H264 640x360 10fps 256kbps gov20 Main quality3");
    }

    // The title command takes the same Overlay section.
    {
        vx::settings::SettingsFile file(home.path().toStdString());
        std::strncpy(file.settings().overlay.Title, "Runner Gate 2", sizeof file.settings().overlay.Title - 1);
        ASSERT_EQ(file.SaveSettings(), vx::settings::kSettingsSaved);
    }
    const CommandRun osd = cli("osd --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(osd.status, 0) << osd.out;
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"command\":\"osd\",\"outcome\":\"success\""))
        << LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"verified\":true"));
    EXPECT_EQ(StateValue(control("state VX2401000017"), "onvif-osd-OSD_Title"), "LowerLeft Plain Runner Gate 2");

    const CommandRun language = cli("apply --sections MiscConfig --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(language.status, 1) << language.out;
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"outcome\":\"skipped\"")) << LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"reason\":\"not-supported\""));
}

} // namespace

// ONVIF cameras beside the SDK's in the runner, against the simulator's default fleet: the
// search lists both with their identity (the ONVIF ones read over their device service), the
// commands ONVIF carries reach them, and a command without an ONVIF mapping leaves an ONVIF
// camera alone as not supported instead of failing it or touching it.

#include "DaemonControl.h"
#include "camsim/DaemonProcess.h"
#include "settings/SettingsFile.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>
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

    const CommandRun setIp = cli("set-ip --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(setIp.status, 1) << setIp.out;
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"outcome\":\"skipped\"")) << LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"reason\":\"not-supported\""));
    EXPECT_TRUE(Has(control("state VX2401000017"), "\nip=192.168.1.50\n"));

    const CommandRun reboot = cli("reboot --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(reboot.status, 0) << reboot.out;
    EXPECT_TRUE(Has(control("state VX2401000017"), "\nreboots=1\n"));
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"command\":\"reboot\",\"outcome\":\"success\""));

    const CommandRun restore = cli("restore simple --serial VX2401000018 --quiet --record " + record);
    EXPECT_EQ(restore.status, 0) << restore.out;
    EXPECT_TRUE(Has(control("state VX2401000018"), "\nsimple-restores=1\n"));
}

// The value of one `key=value` line of a camera's state.
std::string StateValue(const std::string& state, const std::string& key)
{
    std::istringstream lines(state);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "(no " + key + ")";
}

// `apply --sections` over the ONVIF cameras: the title and both encoders reach each camera's
// state and read back equal, recorded as verified successes that left something out
// (`not-supported`: the overlay's transparency, the rate control...); a section ONVIF does not
// carry leaves the cameras alone, skipped as not supported.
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

    const CommandRun language = cli("apply --sections MiscConfig --serial VX2401000017 --quiet --record " + record);
    EXPECT_EQ(language.status, 1) << language.out;
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"outcome\":\"skipped\"")) << LineOf(record, "VX2401000017");
    EXPECT_TRUE(Has(LineOf(record, "VX2401000017"), "\"reason\":\"not-supported\""));
}

} // namespace

// ONVIF cameras beside the SDK's in the runner, against the simulator's default fleet: the
// search lists both with their identity (the ONVIF ones read over their device service), and a
// command that reaches cameras through our SDK only leaves an ONVIF camera alone as not
// supported instead of failing it or touching it.

#include "DaemonControl.h"
#include "camsim/DaemonProcess.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <memory>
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

TEST_F(RunnerOnvifTest, ASdkOnlyCommandLeavesAnOnvifCameraAloneAsNotSupported)
{
    const std::string record = home.path().toStdString() + "/record.jsonl";
    const CommandRun reboot = cli("reboot --serial VX2401000017,VX2401000001 --quiet --record " + record);
    EXPECT_EQ(reboot.status, 1) << reboot.out; // one camera was skipped
    std::ifstream in(record);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    const std::string& onvif = Has(first, "VX2401000017") ? first : second;
    const std::string& sdk = Has(first, "VX2401000017") ? second : first;
    EXPECT_TRUE(Has(onvif, "\"outcome\":\"skipped\"")) << onvif;
    EXPECT_TRUE(Has(onvif, "\"reason\":\"not-supported\"")) << onvif;
    EXPECT_TRUE(Has(sdk, "\"outcome\":\"success\"")) << sdk;
    EXPECT_TRUE(Has(control("state VX2401000017"), "\nreboots=0\n"));
    EXPECT_TRUE(Has(control("state VX2401000001"), "\nreboots=1\n"));
}

} // namespace

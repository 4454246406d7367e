// The station runner as a user runs it: a separate process against the simulator daemon, its
// lines, its exit status and its production record.

#include "camsim/DaemonProcess.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class StationRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const std::string fleet = path("bench.fleet");
        std::ofstream out(fleet);
        out << "localhost = 10.40.0.3\n[adapter eth0]\ndescription = Station adapter\naddress = 10.40.0.3 255.255.255.0\n";
        for (int i = 1; i <= 3; ++i)
            out << "[camera]\nserial = ST" << i << "\nmac = 02:00:00:03:00:0" << i << "\nip = 10.40.0." << (100 + i)
                << "\ngateway = 10.40.0.1\n" << (i == 2 ? "faults = refuse-login\n" : "");
        out.close();
        daemon = std::make_unique<vx::camsim::DaemonProcess>(
            std::vector<std::string>{"--fleet", fleet, "--duration", "300"});
        ASSERT_FALSE(daemon->address().empty()) << daemon->firstLine();
    }

    std::string path(const char* name) const { return home.path().toStdString() + "/" + name; }

    CommandRun cli(const std::string& arguments) const
    {
        return RunCommand("VEXMUND_NET_GUARD=loopback VEXMUND_TIME_SCALE=0.05 VEXMUND_LAB=" + daemon->address() + " " +
                          VEXMUND_BINARY_DIR "/bin/vexmund-cli " + arguments + " --dir " + home.path().toStdString() +
                          " 2>&1");
    }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir home;
    std::unique_ptr<vx::camsim::DaemonProcess> daemon;
};

TEST_F(StationRunnerTest, ScanPrintsTheRowsOfTheList)
{
    const CommandRun run = cli("scan");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* row : {"10.40.0.101\t", "10.40.0.102\t", "10.40.0.103\t"})
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
    EXPECT_NE(run.out.find("\tST1\tIPC"), std::string::npos) << run.out;
}

TEST_F(StationRunnerTest, RebootWithARefusingCameraFailsAndRecordsIt)
{
    const CommandRun run = cli("reboot --all --record " + path("record.csv"));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("重启设备完成，总共:3，成功：2 失败：1。"), std::string::npos) << run.out;
    const std::string record = read(path("record.csv"));
    std::istringstream lines(record);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    ASSERT_EQ(all.size(), 4u) << record;
    EXPECT_EQ(all[0].rfind("serial,mac,type,address_before,address_after", 0), 0u);
    EXPECT_NE(all[2].find("ST2,"), std::string::npos);
    EXPECT_NE(all[2].find(",failure,登录失败,"), std::string::npos) << all[2];
    EXPECT_NE(all[1].find(",success,重启设备成功,"), std::string::npos) << all[1];
}

TEST_F(StationRunnerTest, SetIpMovesTheSelectedCamerasAndRecordsBothAddresses)
{
    const CommandRun run = cli("set-ip --serial ST1,ST3 --record " + path("record.jsonl"));
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string record = read(path("record.jsonl"));
    EXPECT_NE(record.find("\"serial\":\"ST1\",\"mac\":\"02:00:00:03:00:01\",\"type\":\"IPC\","
                          "\"address_before\":\"10.40.0.101\",\"address_after\":\"10.40.0.4\""),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("\"address_before\":\"10.40.0.103\",\"address_after\":\"10.40.0.5\""), std::string::npos)
        << record;
    EXPECT_EQ(record.find("ST2"), std::string::npos);
    // The simulator holds the new addresses.
    EXPECT_NE(cli("scan").out.find("10.40.0.4\t"), std::string::npos);
}

TEST_F(StationRunnerTest, BadLinesAndASecondRunnerAreRefusedBeforeAnyCamera)
{
    const struct {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"reboot --all --bogus", "unknown option: --bogus"},
        {"restore twice --all", "restore needs simple or full"},
        {"reboot --all --serial ST1", "choose one of --all, --serial, --ip"},
        {"reboot --all --record /", "cannot write the record"},
    };
    for (const auto& c : cases) {
        const CommandRun run = cli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    }
    // A runner already works in the folder (it holds the lock file).
    const int held = ::open(path(".vexmund-cli.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const CommandRun second = cli("reboot --all --record " + path("record.csv"));
    ::close(held);
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.out.find("another runner works in"), std::string::npos) << second.out;
    EXPECT_TRUE(read(path("record.csv")).empty()); // refused before any camera was touched
}

} // namespace

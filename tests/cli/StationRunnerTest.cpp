// The station runner as a user runs it: a separate process against the simulator daemon, its
// lines, its exit status and its production record.

#include "camsim/ControlClient.h"
#include "camsim/DaemonProcess.h"
#include "firmware/FmwPackageWriter.h"
#include "platform/NetGuard.h"
#include "settings/SettingsFile.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "StationRunnerFixture.h"

namespace {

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
    const std::vector<std::string> all = lines(path("record.csv"));
    ASSERT_EQ(all.size(), 4u) << record;
    EXPECT_EQ(all[0].rfind("serial,mac,type,address_before,address_after", 0), 0u);
    EXPECT_NE(all[2].find("ST2,"), std::string::npos);
    EXPECT_NE(all[2].find(",skipped,登录失败,"), std::string::npos) << all[2];
    EXPECT_NE(all[2].find(",no-session"), std::string::npos) << all[2];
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

    // No selection, and yes to "select all devices?": every row moves and is recorded.
    const CommandRun everyRow = cli("set-ip --select-all-when-none --record " + path("all.jsonl"));
    EXPECT_EQ(everyRow.status, 0) << everyRow.out;
    EXPECT_EQ(lines(path("all.jsonl")).size(), 3u);
    EXPECT_NE(read(path("all.jsonl")).find("\"serial\":\"ST2\",\"mac\":\"02:00:00:03:00:02\",\"type\":\"IPC\","
                                           "\"address_before\":\"10.40.0.102\""),
              std::string::npos);
}

TEST_F(StationRunnerTest, BadLinesAndASecondRunnerAreRefusedBeforeAnyCamera)
{
    const struct {
        std::string arguments;
        const char* said;
    } cases[] = {
        {"reboot --all --bogus", "unknown option: --bogus"},
        {"restore twice --all", "restore needs simple or full"},
        {"reboot --all --serial ST1", "choose one of --all, --serial, --ip"},
        {"reboot --all --record /", "cannot write the record"},
        {"upgrade " + path("missing.bin") + " --all", "no firmware file or folder"},
        {"upload audio " + path("missing.pcm") + " --all", "no file"},
        {"upload video " + path("record.csv") + " --all", "upload needs audio or config, then the file"},
        {"apply --sections Overlay,Nonsense --all", "no configuration section Nonsense"},
        {"reboot --sections Overlay --all", "--sections belongs to apply"},
        {"--watch", "--watch runs the steps of --chain"},
        {"--watch --chain set-ip,scan", "scan cannot be part of a chain"},
        {"--watch --chain set-ip --all", "takes no selection"},
        {"qr --out " + path("code.png"), "qr needs a cloud ID or one --serial"},
        {"label --serial ST1", "label needs one --serial and --pdf OUT"},
        {"ageing 0 --all", "the ageing time takes 1 to 1440 minutes"},
        {"ageing 1441 --all", "the ageing time takes 1 to 1440 minutes"},
        {"product-name ABCDEFGHIJK --all", "the product name takes 1 to 10 characters"},
        {"product-name ' ' --all", "the product name takes 1 to 10 characters"},
        // Code page 936 has no emoji: the camera would get "?" and the run report success.
        {"product-name 'Gate\xF0\x9F\x98\x80' --all", "the product name has characters that code page 936 cannot hold"},
        // An option's value never starts with "--" (the line ends with "--dir HOME").
        {"reboot --all --record", "--record needs a value"},
        {"reboot --all --adapter", "--adapter needs a value"},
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

    // A config.dat that does not load is not replaced by defaults when apply is to send it.
    std::ofstream(path("config.dat")) << "not a settings file";
    const CommandRun apply = cli("apply --all");
    EXPECT_EQ(apply.status, 2) << apply.out;
    EXPECT_NE(apply.out.find("does not load"), std::string::npos) << apply.out;
    EXPECT_TRUE(read(path("config.dat")) == "not a settings file");
    // No case reached a camera.
    EXPECT_NE(control("state ST1").find("logins-accepted=0\n"), std::string::npos);
}

TEST_F(StationRunnerTest, UpgradeUploadAndApplyReachTheCameras)
{
    // A package for the cameras' platform: ST1 restarts into its version.
    vx::firmware::FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(1, "vexmund");
    writer.addText(4, "IPC_HI3516EV300_V7.1.0.1_X");
    writer.addImage(0x10, std::vector<uint8_t>(100000, 7));
    const std::vector<uint8_t> package = *writer.build();
    std::ofstream(path("fw.bin"), std::ios::binary).write(reinterpret_cast<const char*>(package.data()),
                                                           static_cast<std::streamsize>(package.size()));
    const CommandRun upgrade = cli("upgrade " + path("fw.bin") + " --serial ST1 --record " + path("record.jsonl"));
    EXPECT_EQ(upgrade.status, 0) << upgrade.out;
    EXPECT_NE(control("upgrades ST1").find("accepted"), std::string::npos);
    const std::vector<std::string> upgraded = lines(path("record.jsonl"));
    ASSERT_EQ(upgraded.size(), 1u);
    EXPECT_NE(upgraded[0].find("\"firmware_before\":\"V5.6.2.20240110\""), std::string::npos) << upgraded[0];
    EXPECT_EQ(upgraded[0].find("\"firmware_after\":\"V5.6.2.20240110\""), std::string::npos) << upgraded[0];
    EXPECT_NE(upgraded[0].find("\"command\":\"upgrade " + path("fw.bin") + "\",\"outcome\":\"success\""),
              std::string::npos)
        << upgraded[0];

    // An audio prompt to ST3, and a configuration file to every camera (ST2 refuses the login).
    std::ofstream(path("prompt.pcm"), std::ios::binary) << std::string(3200, '\x01');
    const CommandRun audio = cli("upload audio " + path("prompt.pcm") + " --serial ST3");
    EXPECT_EQ(audio.status, 0) << audio.out;
    EXPECT_NE(control("files ST3").find("audio 3200 "), std::string::npos) << control("files ST3");
    std::ofstream(path("settings.xml")) << "<Config><A>1</A></Config>";
    const CommandRun config = cli("upload config " + path("settings.xml") + " --all");
    EXPECT_EQ(config.status, 1) << config.out;
    EXPECT_NE(control("files ST1").find("config "), std::string::npos);

    // The editor's run with the listed section only: the titles change, nothing else is sent.
    writeSettings("Gate 4");
    const CommandRun apply = cli("apply --sections Overlay --serial ST1,ST3 --record " + path("apply.csv"));
    EXPECT_EQ(apply.status, 0) << apply.out;
    for (const char* camera : {"ST1", "ST3"}) {
        EXPECT_NE(control(std::string("state ") + camera).find("title=Gate 4\n"), std::string::npos) << camera;
        const std::string documents = control(std::string("documents ") + camera);
        EXPECT_NE(documents.find("525 accepted"), std::string::npos) << documents;
        EXPECT_EQ(documents.find("620 "), std::string::npos) << documents; // streaming is not listed
    }
    EXPECT_EQ(lines(path("apply.csv")).size(), 3u);
}

// A camera that refuses the streaming section and takes the device language: its line and its
// record end with the refusal, not with the later success, and the run ends with its summary
// as the other commands' runs do.
TEST_F(StationRunnerTest, ApplyEndsARowWithItsFirstFailedSectionAndPrintsTheSummary)
{
    vx::settings::SettingsFile file(home.path().toStdString());
    file.settings().stream.VideoPort = 554;
    file.settings().stream.PTZPort = 801;
    file.settings().stream.WEBPort = 80;
    ASSERT_EQ(file.SaveSettings(), vx::settings::kSettingsSaved);
    ASSERT_EQ(control("faults ST1 refuse-code:620"), "ok");
    const CommandRun apply =
        cli("apply --sections MediaStreamConfig,MiscConfig --serial ST1,ST3 --record " + path("apply.csv"));
    EXPECT_EQ(apply.status, 1) << apply.out;
    EXPECT_NE(apply.out.find("执行修改完成, 总共:2，成功：1 失败：1。"), std::string::npos) << apply.out;
    for (const char* camera : {"ST1", "ST3"}) {
        const std::string documents = control(std::string("documents ") + camera);
        EXPECT_NE(documents.find("227 accepted"), std::string::npos) << camera << "\n" << documents;
    }
    EXPECT_NE(control("documents ST1").find("620 refused"), std::string::npos);
    EXPECT_NE(control("documents ST3").find("620 accepted"), std::string::npos);
    const std::vector<std::string> all = lines(path("apply.csv"));
    ASSERT_EQ(all.size(), 3u) << read(path("apply.csv"));
    EXPECT_NE(all[1].find("ST1,"), std::string::npos) << all[1];
    EXPECT_NE(all[1].find(",failure,设置流媒体失败,"), std::string::npos) << all[1];
    EXPECT_NE(all[2].find(",success,设置设备语言成功,"), std::string::npos) << all[2];
}

TEST_F(StationRunnerTest, DeviceSettingsReachTheCamerasWithoutChangingTheSettingsFile)
{
    writeSettings("Dock 9");
    const std::string prepared = read(path("config.dat"));
    // ST2 refuses the login, so it has no session to take the text.
    const CommandRun name = cli("product-name LINE-7 --all --record " + path("record.jsonl"));
    EXPECT_EQ(name.status, 1) << name.out;
    for (const char* camera : {"ST1", "ST3"})
        EXPECT_NE(control(std::string("state ") + camera).find("product-name=LINE-7\n"), std::string::npos) << camera;
    const std::vector<std::string> named = lines(path("record.jsonl"));
    ASSERT_EQ(named.size(), 3u);
    EXPECT_NE(named[0].find("\"command\":\"product-name LINE-7\",\"outcome\":\"success\""), std::string::npos)
        << named[0];
    EXPECT_NE(named[1].find("\"serial\":\"ST2\""), std::string::npos) << named[1];
    EXPECT_NE(named[1].find("\"outcome\":\"skipped\""), std::string::npos) << named[1];
    EXPECT_NE(named[1].find("\"reason\":\"no-session\""), std::string::npos) << named[1];

    const CommandRun ageing = cli("ageing 30 --serial ST1");
    EXPECT_EQ(ageing.status, 0) << ageing.out;
    const std::string documents = control("documents ST1");
    EXPECT_NE(documents.find("555 accepted"), std::string::npos) << documents;
    EXPECT_NE(documents.find("30"), std::string::npos) << documents;

    const CommandRun osd = cli("osd --serial ST3");
    EXPECT_EQ(osd.status, 0) << osd.out;
    EXPECT_NE(control("state ST3").find("title=Dock 9\n"), std::string::npos);
    EXPECT_EQ(control("state ST1").find("title=Dock 9\n"), std::string::npos);

    // What a step sets is for its run: the prepared file is as it was.
    EXPECT_TRUE(read(path("config.dat")) == prepared);
}

TEST_F(StationRunnerTest, QrImageAndLabelOfACamera)
{
    const CommandRun qr = cli("qr --serial ST1 --out " + path("code.png"));
    EXPECT_EQ(qr.status, 0) << qr.out;
    EXPECT_EQ(read(path("code.png")).rfind("\x89PNG", 0), 0u);
    const CommandRun label = cli("label --serial ST3 --pdf " + path("label.pdf"));
    EXPECT_EQ(label.status, 0) << label.out;
    EXPECT_EQ(read(path("label.pdf")).rfind("%PDF", 0), 0u);
    // The page is the 40 x 30 mm label, as the window's print dialog sets it.
    const CommandRun info = RunCommand("pdfinfo '" + path("label.pdf") + "' 2>&1");
    double width = 0, height = 0;
    const size_t sizeAt = info.out.find("Page size:");
    ASSERT_NE(sizeAt, std::string::npos) << info.out;
    std::sscanf(info.out.c_str() + sizeAt, "Page size: %lf x %lf", &width, &height);
    EXPECT_NEAR(width, 40 / 25.4 * 72, 1.0) << info.out;
    EXPECT_NEAR(height, 30 / 25.4 * 72, 1.0) << info.out;
    const CommandRun absent = cli("label --serial NOPE --pdf " + path("none.pdf"));
    EXPECT_EQ(absent.status, 3) << absent.out;
    EXPECT_NE(absent.out.find("no camera with the serial number NOPE"), std::string::npos);
}

class StationRunnerConflictTest : public StationRunnerTest {
protected:
    int cameraCount() const override { return 4; }
};

// Every selected camera is left out for its address conflict: the time synchronisation then
// has nothing to send and no notification to wait for, and the runner ends at once.
TEST_F(StationRunnerConflictTest, SyncTimeOverConflictingCamerasOnlyEndsAndSaysSo)
{
    const CommandRun run = cli("sync-time --serial ST3,ST4 --record " + path("record.jsonl"));
    EXPECT_EQ(run.status, 1) << run.out;
    for (const char* camera : {"ST3", "ST4"})
        EXPECT_NE(run.out.find(std::string(camera) + " left out: its address is in conflict"), std::string::npos)
            << run.out;
    EXPECT_EQ(lines(path("record.jsonl")).size(), 2u);
}

// The station mode as a line runs it: cameras come onto the network one by one; each gets the
// chain once and one record line, in the order they came; a camera that failed is run once
// more when it comes back; a stop ends the runner with every finished unit recorded.
TEST_F(StationRunnerTest, WatchRunsTheChainOnEachNewCameraInOrder)
{
    for (const char* camera : {"ST1", "ST2", "ST3"})
        ASSERT_EQ(control(std::string("offline ") + camera), "ok");
    writeSettings("Line 2");
    const std::string record = path("station.jsonl");
    const std::string output = path("station.out");
    const pid_t runner = startWatch("--chain set-ip,apply:Overlay --record " + record, output);
    ASSERT_GE(runner, 0);
    // Bounded waits for the runner's record, each ending as soon as the line is there.
    const auto waitForLines = [&](size_t count) {
        return waitFor([&] { return lines(record).size() >= count; }) && lines(record).size() == count;
    };
    ASSERT_EQ(control("online ST1"), "ok");
    EXPECT_TRUE(waitForLines(1)) << read(output);
    ASSERT_EQ(control("online ST3"), "ok");
    EXPECT_TRUE(waitForLines(2)) << read(output);
    ASSERT_EQ(control("online ST2"), "ok"); // refuses the login
    EXPECT_TRUE(waitForLines(3)) << read(output);
    ASSERT_EQ(control("offline ST2"), "ok");
    ASSERT_EQ(control("faults ST2 none"), "ok");
    // Every search of the runner logs ST1 in once: the second login from now belongs to a
    // search begun after ST2 left.
    const auto loginsOfFirst = [&] {
        const std::string state = control("state ST1");
        const size_t at = state.find("logins-accepted=");
        return at == std::string::npos ? 0 : std::stoi(state.substr(at + 16));
    };
    const int before = loginsOfFirst();
    for (int i = 0; i < 1200 && loginsOfFirst() < before + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(control("online ST2"), "ok"); // back, and now it lets the runner in
    EXPECT_TRUE(waitForLines(4)) << read(output);

    EXPECT_EQ(stopWatch(runner), 1) << read(output); // ST2's first pass did not succeed

    const std::vector<std::string> all = lines(record);
    ASSERT_EQ(all.size(), 4u) << read(record) << read(output);
    const char* expected[][2] = {{"ST1", "success"}, {"ST3", "success"}, {"ST2", "skipped"}, {"ST2", "success"}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rfind(std::string("{\"serial\":\"") + expected[i][0] + "\"", 0), 0u) << all[i];
        EXPECT_NE(all[i].find(std::string("\"command\":\"set-ip,apply Overlay\",\"outcome\":\"") + expected[i][1]),
                  std::string::npos)
            << all[i] << "\n" << read(output);
    }
    EXPECT_NE(control("state ST1").find("title=Line 2\n"), std::string::npos);
    EXPECT_NE(control("state ST3").find("ip=10.40.0.5\n"), std::string::npos); // moved by set-ip
}

// Cameras in the states and with the faults a line meets, one per case.
class StationRunnerOutcomeTest : public StationRunnerTest {
protected:
    int cameraCount() const override { return 0; }
    std::string extraCameras() const override
    {
        const struct {
            const char* serial;
            const char* lines;
        } cameras[] = {
            {"OC1", "all-network = no\n"},
            {"OC2", "all-network = on\n"},
            {"OC3", "all-network = off\n"},
            {"OC4", "all-network = off\nfaults = refuse-address\n"},
            {"OC5", "faults = refuse-login\n"},
            {"OC6", ""},
        };
        std::string text;
        int host = 110;
        for (const auto& camera : cameras) {
            text += std::string("[camera]\nserial = ") + camera.serial + "\nmac = 02:00:00:04:00:" +
                    std::to_string(host) + "\nip = 10.40.0." + std::to_string(host) +
                    "\ngateway = 10.40.0.1\nreboot-ms = 500\n" + camera.lines;
            ++host;
        }
        return text;
    }

    std::string recordLineOf(const std::string& file, const std::string& serial) const
    {
        for (const std::string& line : lines(file))
            if (line.find("\"serial\":\"" + serial + "\"") != std::string::npos)
                return line;
        return {};
    }
};

// The record says what the camera shows: success only where the simulator holds the change (or
// already held it), and the reason beside every other outcome. Any camera that did not end in
// success, "not supported" included, makes the run fail.
TEST_F(StationRunnerOutcomeTest, EachRecordedOutcomeMatchesTheCamera)
{
    ASSERT_EQ(control("offline OC6"), "ok");
    const CommandRun allNetwork = cli("all-network on --serial OC1,OC2,OC3,OC4 --record " + path("net.jsonl"));
    EXPECT_EQ(allNetwork.status, 1) << allNetwork.out;
    const CommandRun reboot = cli("reboot --serial OC5,OC6 --record " + path("reboot.jsonl"));
    EXPECT_EQ(reboot.status, 1) << reboot.out;

    const struct {
        const char* file;
        const char* serial;
        const char* outcome;
        const char* reason;
        const char* state; // what the simulator's state of the camera holds afterwards
    } cases[] = {
        {"net.jsonl", "OC1", "skipped", "not-supported", "all-network=no\n"},
        {"net.jsonl", "OC2", "success", "already", "all-network=on\n"},
        {"net.jsonl", "OC3", "success", "", "all-network=on\n"},
        {"net.jsonl", "OC4", "failure", "modify", "all-network=off\n"},
        {"reboot.jsonl", "OC5", "skipped", "no-session", "reboots=0\n"},
        {"reboot.jsonl", "OC6", "not-found", "not-found", "online=0\n"},
    };
    for (const auto& c : cases) {
        const std::string line = recordLineOf(path(c.file), c.serial);
        ASSERT_FALSE(line.empty()) << c.serial << " has no record line in " << c.file;
        EXPECT_NE(line.find(std::string("\"outcome\":\"") + c.outcome + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(std::string("\"reason\":\"") + c.reason + "\""), std::string::npos) << line;
        EXPECT_NE(control(std::string("state ") + c.serial).find(c.state), std::string::npos) << c.serial;
    }
    EXPECT_EQ(lines(path("net.jsonl")).size(), 4u);
    EXPECT_EQ(lines(path("reboot.jsonl")).size(), 2u);
}

// A camera that says yes to every change and keeps its old state (ignore-writes) is caught by
// the read-back of every command: its record line is a failure with verified false and the
// row's read-back text; the cameras that changed are successes with verified true.
class StationRunnerReadBackTest : public StationRunnerOutcomeTest {
protected:
    std::string extraCameras() const override
    {
        std::string text;
        for (int n = 1; n <= 3; ++n)
            text += "[camera]\nserial = RB" + std::to_string(n) + "\nmac = 02:00:00:05:00:0" + std::to_string(n) +
                    "\nip = 10.40.0." + std::to_string(120 + n) +
                    "\ngateway = 10.40.0.1\nreboot-ms = 500\nall-network = off\n" +
                    (n == 2 ? "faults = ignore-writes\n" : "");
        return text;
    }
    // RB2 failed on its read-back, RB1 and RB3 are verified successes.
    void expectOnlyTheLiarFailed(const std::string& file, const CommandRun& run) const
    {
        EXPECT_EQ(run.status, 1) << run.out;
        for (const char* serial : {"RB1", "RB2", "RB3"}) {
            const std::string line = recordLineOf(path(file.c_str()), serial);
            ASSERT_FALSE(line.empty()) << serial << " has no line in " << file << "\n" << run.out;
            if (std::string(serial) == "RB2") {
                EXPECT_NE(line.find("\"outcome\":\"failure\""), std::string::npos) << line;
                EXPECT_NE(line.find("\"verified\":false"), std::string::npos) << line;
                EXPECT_NE(line.find("\"status\":\"写入成功，回读不一致"), std::string::npos) << line;
                EXPECT_EQ(line.find("\"failed_step\":\"\""), std::string::npos) << line;
            } else {
                EXPECT_NE(line.find("\"outcome\":\"success\""), std::string::npos) << line;
                EXPECT_NE(line.find("\"verified\":true"), std::string::npos) << line;
            }
        }
    }
};

TEST_F(StationRunnerReadBackTest, ACameraThatKeepsItsStateFailsEveryCommandsReadBack)
{
    writeSettings("Line 3");
    const std::string cameras = " --serial RB1,RB2,RB3 --record ";
    const struct {
        const char* file;
        const char* arguments;
    } commands[] = {
        {"time.jsonl", "sync-time"},
        {"osd.jsonl", "osd"},
        {"apply.jsonl", "apply --sections Overlay"},
        {"net.jsonl", "all-network on"},
        {"ip.jsonl", "set-ip --on-timeout give-up"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.arguments);
        expectOnlyTheLiarFailed(c.file, cli(std::string(c.arguments) + cameras + path(c.file)));
    }
    // What the cameras hold: RB1 changed, RB2 did not.
    EXPECT_NE(control("state RB1").find("all-network=on\n"), std::string::npos);
    EXPECT_NE(control("state RB2").find("all-network=off\n"), std::string::npos);
    EXPECT_NE(control("state RB2").find("ip=10.40.0.122\n"), std::string::npos);
    EXPECT_EQ(control("state RB1").find("ip=10.40.0.121\n"), std::string::npos);
    EXPECT_NE(control("state RB1").find("title=Line 3\n"), std::string::npos);
    EXPECT_EQ(control("state RB2").find("title=Line 3\n"), std::string::npos);

    // A restore is proven against the factory settings: RB2 gets the title, then keeps it
    // through the restore.
    ASSERT_EQ(control("faults RB2 none"), "ok");
    EXPECT_EQ(cli("osd --serial RB2").status, 0);
    ASSERT_NE(control("state RB2").find("title=Line 3\n"), std::string::npos);
    ASSERT_EQ(control("faults RB2 ignore-writes"), "ok");
    expectOnlyTheLiarFailed("restore.jsonl", cli("restore simple" + cameras + path("restore.jsonl")));
    EXPECT_NE(control("state RB2").find("title=Line 3\n"), std::string::npos);
    EXPECT_EQ(control("state RB1").find("title=Line 3\n"), std::string::npos);
}

// A record named ".db" is an SQLite table: the run's row carries the station and the same
// fields as a JSON line, verified as SQL's true text.
TEST_F(StationRunnerTest, AnSqliteRecordHoldsTheRunsRowWithItsStation)
{
    const CommandRun run = cli("reboot --serial ST1 --station bench-2 --record " + path("line.db"));
    EXPECT_EQ(run.status, 0) << run.out;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("line.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT station, serial, command, outcome, verified, failed_step FROM record", -1,
                                 &query, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    std::vector<std::string> rows;
    while (sqlite3_step(query) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < 6; ++column) {
            const unsigned char* text = sqlite3_column_text(query, column);
            row += std::string(column ? "|" : "") + (text ? reinterpret_cast<const char*>(text) : "null");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    EXPECT_EQ(rows, std::vector<std::string>{"bench-2|ST1|reboot|success|true|"});
    EXPECT_NE(control("state ST1").find("reboots=1\n"), std::string::npos) << control("state ST1");
}

// A record reads back through `records` whatever it was written as, filtered by serial number,
// start time and failure, as a table, CSV or JSON Lines.
TEST_F(StationRunnerTest, ARecordReadsBackInEveryFormat)
{
    for (const char* name : {"line.jsonl", "line.csv", "line.db"}) {
        SCOPED_TRACE(name);
        const CommandRun written = cli(std::string("reboot --serial ST1,ST3 --station s7 --record ") + path(name));
        ASSERT_EQ(written.status, 0) << written.out;
        const std::string station = std::string(name) == "line.db" ? "s7" : "";
        const CommandRun table = cli(std::string("records ") + path(name));
        EXPECT_EQ(table.status, 0) << table.out;
        EXPECT_NE(table.out.find("station\tserial\tcommand\toutcome"), std::string::npos) << table.out;
        for (const char* serial : {"ST1", "ST3"})
            EXPECT_NE(table.out.find(station + "\t" + serial + "\treboot\tsuccess\t\ttrue\t"), std::string::npos)
                << table.out;
        const CommandRun one = cli(std::string("records ") + path(name) + " --serial ST3 --format jsonl");
        EXPECT_EQ(one.out.find("\"serial\":\"ST1\""), std::string::npos) << one.out;
        EXPECT_NE(one.out.find("\"serial\":\"ST3\""), std::string::npos) << one.out;
        EXPECT_NE(one.out.find("\"verified\":true"), std::string::npos) << one.out;
        const CommandRun failed = cli(std::string("records ") + path(name) + " --failed --format csv");
        EXPECT_EQ(failed.out.find("ST1"), std::string::npos) << failed.out;
        const CommandRun later = cli(std::string("records ") + path(name) + " --since 9999-01-01");
        EXPECT_EQ(later.out.find("ST1"), std::string::npos) << later.out;
    }
    EXPECT_NE(control("state ST1").find("reboots=3\n"), std::string::npos) << control("state ST1");
    EXPECT_EQ(cli("records " + path("missing.db")).status, 2);
}

// A record write that fails half-way (here the file size limit, as a full disk would) ends
// the run with status 1 and says so; the record keeps what it held, with no half line.
TEST_F(StationRunnerTest, ARecordWriteThatFailsEndsTheRunAndLeavesNoHalfLine)
{
    const std::string record = path("record.jsonl");
    constexpr int LimitBlocks = 64; // ulimit -f counts 512-byte blocks
    std::string earlier;
    while (earlier.size() < LimitBlocks * 512 - 120)
        earlier += "{\"serial\":\"EARLIER\",\"outcome\":\"success\"}\n";
    std::ofstream(record, std::ios::binary) << earlier;
    ASSERT_LT(earlier.size(), LimitBlocks * 512u);

    const CommandRun run = RunCommand("ulimit -f " + std::to_string(LimitBlocks) + "; " + environment() +
                                      " " VEXMUND_BINARY_DIR "/bin/vexmund-cli reboot --serial ST1 --record " + record +
                                      " --dir " + home.path().toStdString() + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("the record could not be written"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the run ends with 1 camera(s) unrecorded"), std::string::npos) << run.out;
    EXPECT_TRUE(read(record) == earlier) << "the record changed: " << read(record).size() << " bytes";
    // The camera was touched: the failure is the run's, not the command line's.
    EXPECT_NE(control("state ST1").find("reboots=1\n"), std::string::npos) << control("state ST1");
}

// A failed MP3 conversion sends nothing and each camera's record says why, not the search's
// "登录成功".
TEST_F(StationRunnerTest, AFailedMp3ConversionIsRecordedAsTheCamerasStatus)
{
    std::ofstream(path("notes.mp3")) << "these are notes, not a sound\n";
    const CommandRun run = cli("upload audio " + path("notes.mp3") + " --serial ST1 --record " + path("record.jsonl"));
    EXPECT_EQ(run.status, 1) << run.out;
    const std::vector<std::string> all = lines(path("record.jsonl"));
    ASSERT_EQ(all.size(), 1u) << run.out;
    EXPECT_NE(all[0].find("\"outcome\":\"failure\",\"status\":\"MP3文件转换失败，没有上传："), std::string::npos)
        << all[0];
    EXPECT_EQ(all[0].find("登录成功"), std::string::npos) << all[0];
    EXPECT_EQ(control("files ST1").find("audio "), std::string::npos) << control("files ST1");
}

// A camera whose texts carry control characters (a version that returns the cursor and
// recolours the terminal, a title that sets the terminal's title) cannot forge the runner's
// lines or steer the terminal: its texts are printed and recorded with the controls escaped.
class StationRunnerHostileTextTest : public StationRunnerTest {
protected:
    std::string cameraExtras(int i) const override
    {
        return i == 1 ? "firmware = V5.6.2\x1b[31m\rST9 10.40.0.9 forged\x0b\ntitle = Gate\x1b]0;owned\x07\n" : "";
    }

    static bool hasControls(const std::string& text)
    {
        return std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F;
        });
    }
};

TEST_F(StationRunnerHostileTextTest, ControlCharactersAreEscapedInOutputAndCsv)
{
    const CommandRun scan = cli("scan");
    EXPECT_EQ(scan.status, 0) << scan.out;
    EXPECT_FALSE(hasControls(scan.out)) << scan.out;
    EXPECT_NE(scan.out.find("V5.6.2\\x1b[31m\\rST9 10.40.0.9 forged\\x0b"), std::string::npos) << scan.out;

    const CommandRun reboot = cli("reboot --serial ST1 --record " + path("record.csv"));
    EXPECT_EQ(reboot.status, 0) << reboot.out;
    EXPECT_FALSE(hasControls(reboot.out)) << reboot.out;
    const std::string record = read(path("record.csv"));
    EXPECT_FALSE(hasControls(record)) << record;
    const std::vector<std::string> all = lines(path("record.csv"));
    ASSERT_EQ(all.size(), 2u) << record;
    EXPECT_NE(all[1].find(",V5.6.2\\x1b[31m\\rST9 10.40.0.9 forged\\x0b,"), std::string::npos) << all[1];
    // The JSON record keeps the exact text (escaped as JSON escapes it).
    const CommandRun json = cli("reboot --serial ST1 --record " + path("record.jsonl"));
    EXPECT_EQ(json.status, 0) << json.out;
    const std::string jsonRecord = read(path("record.jsonl"));
    EXPECT_NE(jsonRecord.find("V5.6.2\\u001b[31m\\u000dST9"), std::string::npos) << jsonRecord;
}

} // namespace

// The image test against the in-process simulator: its search cycles re-address cameras in
// conflict or outside the PC's subnets and play them once found again, a camera whose stream
// never sends a block makes way for the next, a camera connected while another plays is
// shown, the start keeps a table without logged-in devices, and ending leaves no thread and
// no session behind.

#include "platform/Clock.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/RtspReaderTable.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"
#include "support/QtTestApp.h"
#include "video/ImageTestStart.h"
#include "video/PortNumbers.h"
#include "video/ui/CImageTestDlg.h"
#include "video/ui/CImageTestShowVersionDlg.h"
#include "video/ui/VideoCommands.h"

#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <fstream>
#include <mutex>

namespace vx::video {
namespace {

using vx::test::RunUntil;

camsim::CameraSpec Camera(int n, const char* address)
{
    camsim::CameraSpec c = vx::test::NumberedLabCamera(n);
    c.ip = address;
    return c;
}

std::string Serial(int n)
{
    char serial[16];
    std::snprintf(serial, sizeof serial, "SN%04d", n);
    return serial;
}

// Names of the process's threads.
std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names.push_back(name);
        }
        closedir(tasks);
    }
    return names;
}

bool ImageTestThreadsRun()
{
    for (const std::string& name : ThreadNames())
        if (name == "image search" || name == "image play")
            return true;
    return false;
}

class ImageTestLabTest : public vx::test::CoreLab {
protected:
    void SetUp() override { TestApp(); }

    void startCameras(std::vector<camsim::CameraSpec> cameras, bool onvifSearch = false)
    {
        camsim::FleetSpec fleet = vx::test::NumberedLabFleet(0);
        fleet.cameras = std::move(cameras);
        startLab(std::move(fleet), 0.25, onvifSearch);
    }

    // The test as the main window starts it, on eth0, with the given first play list.
    void run(std::vector<DevicePtr> playList = {}, std::function<void(const std::string&)> showVersion = nullptr)
    {
        ImageTestSetup setup;
        setup.searchAddress = "192.168.1.3";
        setup.firstAdapterAddress = "192.168.1.3";
        setup.adapterAddresses = {"192.168.1.3", "10.0.0.3"};
        setup.playList = std::move(playList);
        state.imageTestMode.store(1);
        runner = std::make_unique<ImageTestRunner>(core->imageTest(), std::move(setup),
                                                   std::weak_ptr<vx::player::VideoTarget>(), std::move(showVersion));
        runner->start();
    }

    void TearDown() override
    {
        if (runner)
            runner->stop();
        runner.reset();
        CoreLab::TearDown();
    }

    camsim::CameraSnapshot snapshot(int n)
    {
        camsim::CameraSnapshot s;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), s));
        return s;
    }
    int sessions(int n) { return sim->sessionCount(static_cast<size_t>(sim->findCamera(Serial(n)))); }

    bool listHolds(const std::vector<int>& cameras)
    {
        std::set<std::string> listed;
        for (const DevicePtr& d : runner->playList())
            listed.insert(RecordText(*d, d->serialNumber));
        return std::all_of(cameras.begin(), cameras.end(), [&](int n) { return listed.contains(Serial(n)); });
    }

    // The device on screen is camera n and its blocks arrive.
    bool playing(int n)
    {
        const DevicePtr current = runner->currentDevice();
        return current && RecordText(*current, current->serialNumber) == Serial(n) &&
               runner->owner().videoBlocks.load() > 0;
    }

    // The simulator encodes a camera's stream when it is first played and sends the header only
    // then (on wall time, however fast the test's clock runs): played once here, the header
    // comes at once during the test.
    void encodeStream(int n)
    {
        StreamOwner warmUp;
        warmUp.allocatePort = NextImageTestPort;
        ASSERT_GT(StartStream(warmUp, *device(Serial(n)), StreamKind::Main), 0);
        ASSERT_TRUE(RunUntil([&] { return warmUp.port.load() > 0; }));
        StopStream(warmUp);
    }

    std::string describe()
    {
        std::string text = "cycles " + std::to_string(runner->cyclesDone()) + ", list";
        for (const DevicePtr& d : runner->playList())
            text += " " + RecordText(*d, d->serialNumber);
        text += "; shown:";
        for (const ShownStream& s : runner->shownStreams())
            text += " " + s.serial + "(" + std::to_string(s.started) + "-" + std::to_string(s.ended) + ", " +
                    std::to_string(s.blocks) + (s.portOpened ? " port" : "") + ")";
        return text;
    }

    std::unique_ptr<ImageTestRunner> runner;
};

TEST_F(ImageTestLabTest, CamerasInConflictOrOffSubnetMoveIntoTheAdaptersSubnetAndPlayInALaterCycle)
{
    camsim::CameraSpec foreign = Camera(3, "172.16.5.9");
    foreign.gateway = "172.16.5.1";
    startCameras({Camera(1, "192.168.1.50"), Camera(2, "192.168.1.50"), foreign});
    run();

    ASSERT_TRUE(RunUntil([&] { return runner->cyclesDone() >= 1; }));
    // The first cycle only moves them: none of them was logged in.
    std::set<std::string> addresses;
    for (int n : {1, 2, 3}) {
        const camsim::CameraSnapshot s = snapshot(n);
        SCOPED_TRACE(s.state.serial);
        EXPECT_EQ(s.state.ip.rfind("192.168.1.", 0), 0u) << s.state.ip;
        EXPECT_NE(s.state.ip, "192.168.1.50");
        EXPECT_NE(s.state.ip, "192.168.1.3");
        EXPECT_EQ(s.state.gateway, "192.168.1.1");
        EXPECT_EQ(s.state.mask, "255.255.255.0");
        addresses.insert(s.state.ip);
    }
    EXPECT_EQ(addresses.size(), 3u);
    // The cycle's addressing announced the three moves as successes.
    ASSERT_TRUE(RunUntil([&] { return !port->commandsEnded.empty(); }));
    EXPECT_EQ(port->commandsEnded[0].kind, vx::access::CommandKind::ImageTestAddressing);
    EXPECT_EQ(port->commandsEnded[0].outcomes.size(), 3u);
    for (const vx::access::CommandOutcome& outcome : port->commandsEnded[0].outcomes)
        EXPECT_TRUE(outcome.succeeded()) << outcome.step;

    // A later cycle finds them at their new addresses, logs them in and one of them plays.
    ASSERT_TRUE(RunUntil([&] { return listHolds({1, 2, 3}); }));
    ASSERT_TRUE(RunUntil([&] { return playing(1) || playing(2) || playing(3); }));

    runner->stop();
    EXPECT_FALSE(ImageTestThreadsRun());
    // The test's sessions end with it.
    ASSERT_TRUE(RunUntil([&] { return sessions(1) + sessions(2) + sessions(3) == 0; }));
}

// The recorder and the decoder the search answered with are not tested, but their addresses are
// in use: the cameras in conflict move past them.
TEST_F(ImageTestLabTest, MovedCamerasSkipTheAddressesOfRecordersAndDecoders)
{
    camsim::CameraSpec recorder = Camera(3, "192.168.1.4");
    recorder.type = "NVR";
    camsim::CameraSpec decoder = Camera(4, "192.168.1.5");
    decoder.type = "DEC";
    startCameras({Camera(1, "192.168.1.50"), Camera(2, "192.168.1.50"), recorder, decoder});
    run();

    ASSERT_TRUE(RunUntil([&] { return runner->cyclesDone() >= 1; }));
    std::set<std::string> moved;
    for (int n : {1, 2})
        moved.insert(snapshot(n).state.ip);
    EXPECT_EQ(moved, (std::set<std::string>{"192.168.1.6", "192.168.1.7"}));
    EXPECT_EQ(snapshot(3).state.ip, "192.168.1.4");
    EXPECT_EQ(snapshot(4).state.ip, "192.168.1.5");
    EXPECT_EQ(snapshot(3).addressChanges + snapshot(4).addressChanges, 0);
}

TEST_F(ImageTestLabTest, ACameraWhoseStreamNeverSendsABlockIsSkippedTwoSecondsAfterItsPortOpened)
{
    camsim::CameraSpec silent = vx::test::NumberedLabCamera(1);
    silent.faults.streamNoBlocks = true;
    startCameras({silent, vx::test::NumberedLabCamera(2)});
    searchAndWait();
    encodeStream(1);
    run();

    ASSERT_TRUE(RunUntil([&] { return playing(2); }));
    const std::vector<ShownStream> shown = runner->shownStreams();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].serial, Serial(1));
    EXPECT_TRUE(shown[0].portOpened);
    EXPECT_EQ(shown[0].blocks, 0u);
    ASSERT_NE(shown[0].waitedForBlockFrom, 0u);
    EXPECT_GE(shown[0].ended - shown[0].waitedForBlockFrom, FirstBlockGraceMs);
    EXPECT_EQ(shown[1].serial, Serial(2));
}

TEST_F(ImageTestLabTest, ACameraConnectedWhileAnotherPlaysIsShown)
{
    camsim::CameraSpec late = vx::test::NumberedLabCamera(2);
    late.appearMs = 30000; // well after the first cycles
    startCameras({vx::test::NumberedLabCamera(1), late});
    searchAndWait();
    encodeStream(1);
    run();

    ASSERT_TRUE(RunUntil([&] { return playing(1); })) << describe();
    ASSERT_TRUE(RunUntil([&] { return playing(2); }, 60000)) << describe();
    // It stays on screen through the cycles that follow (each logs it in afresh).
    const int cycles = runner->cyclesDone();
    ASSERT_TRUE(RunUntil([&] { return runner->cyclesDone() >= cycles + 1 && playing(2); }, 60000));
    const std::vector<ShownStream> shown = runner->shownStreams();
    EXPECT_EQ(shown.front().serial, Serial(1));
    EXPECT_EQ(shown.back().serial, Serial(2));
}

// An ONVIF camera put on the bench while an SDK camera plays: the cycle's probe finds it, it is
// shown (its RTSP stream plays) with the firmware version its GetDeviceInformation gave.
TEST_F(ImageTestLabTest, AnOnvifCameraThatAppearsOnTheBenchIsShownWithItsFirmwareVersion)
{
    camsim::CameraSpec onvif = vx::test::NumberedLabCamera(2);
    onvif.serial = "ON0002";
    onvif.speaksSdk = false;
    onvif.speaksOnvif = true;
    onvif.firmwareVersion = "V9.8.7.20250101";
    onvif.appearMs = 30000; // well after the first cycles
    startCameras({vx::test::NumberedLabCamera(1), onvif}, true);
    searchAndWait();
    encodeStream(1);
    std::mutex lock;
    std::vector<std::string> bar;
    run({}, [&](const std::string& text) {
        std::lock_guard guard(lock);
        bar.push_back(text);
    });
    ASSERT_TRUE(RunUntil([&] { return playing(1); })) << describe();
    const auto showsOnvif = [&] {
        const DevicePtr current = runner->currentDevice();
        return current && RecordText(*current, current->serialNumber) == "ON0002" &&
               ProgressOf(runner->owner()).blocks > 0;
    };
    ASSERT_TRUE(RunUntil(showsOnvif, 120000)) << describe();
    EXPECT_EQ(runner->currentDevice()->transport.load(), Transport::Onvif);
    EXPECT_EQ(runner->owner().realHandle.load(), 0) << "no SDK stream";
    {
        std::lock_guard guard(lock);
        ASSERT_FALSE(bar.empty());
        EXPECT_EQ(bar.back(), "V9.8.7.20250101");
    }
    EXPECT_TRUE(RunUntil([&] {
        return vx::player::Statistics(runner->owner().port.load()).value_or(vx::player::PortStatistics{}).audioSamples > 0;
    })) << "its sound is decoded";
    EXPECT_TRUE(vx::player::PortTable::instance().heard(runner->owner().port.load())) << "and heard";
    EXPECT_EQ(runner->shownStreams().back().serial, "ON0002");
    runner->stop();
    EXPECT_TRUE(RunUntil([] { return vx::player::LiveRtspReaders() == 0; })) << "its reader was joined";
}

TEST_F(ImageTestLabTest, TheVersionShownIsReadFromTheCameraWhenShownNotTakenFromItsListEntry)
{
    startCameras({vx::test::NumberedLabCamera(1)});
    searchAndWait();
    waitForReads();
    const DevicePtr listed = device(Serial(1));
    ASSERT_TRUE(listed);
    const std::string actual = snapshot(1).state.firmwareVersion;
    ASSERT_EQ(RecordText(*listed, listed->currentVersion), actual);
    // The camera came back upgraded after its row was read: its entry still names the old firmware.
    const std::string stale = "V0.0.1.20200101";
    SetRecordText(*listed, listed->currentVersion, stale);

    std::mutex lock;
    std::vector<std::string> bar;
    const auto barTexts = [&] {
        std::lock_guard guard(lock);
        return bar;
    };
    run({listed}, [&](const std::string& text) {
        std::lock_guard guard(lock);
        bar.push_back(text);
    });
    ASSERT_TRUE(RunUntil([&] { return playing(1); })) << describe();
    ASSERT_TRUE(RunUntil([&] {
        const std::vector<std::string> texts = barTexts();
        return std::find(texts.begin(), texts.end(), actual) != texts.end();
    }));
    const std::vector<std::string> texts = barTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), stale), 0) << "the stale version was shown";
    EXPECT_EQ(texts.front(), "") << "a switch first clears the previous camera's version";
    EXPECT_EQ(RecordText(*listed, listed->currentVersion), actual);
}

TEST_F(ImageTestLabTest, StartingKeepsATableWithoutLoggedInDevicesAndClearsOneWithThemKeepingTheirSessions)
{
    camsim::CameraSpec refusing = vx::test::NumberedLabCamera(2);
    refusing.faults.refuseLogin = true;
    startCameras({vx::test::NumberedLabCamera(1), refusing});
    const vx::settings::AddressAssignSettings assign{};
    ImageTestSetup setup;
    vx::access::RecordingPrompts& prompts = port->recordedPrompts;

    // No rows yet.
    EXPECT_FALSE(PrepareImageTest(core->access(), core->discovery(), assign, setup));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), vx::res::LoadText(ids::ImageTestNoDevices));

    searchAndWait();
    waitForReads();
    ASSERT_EQ(core->table().RowCount(), 2);
    // Two adapters and "所有网卡" chosen.
    port->selectedAdapter = 0;
    EXPECT_FALSE(PrepareImageTest(core->access(), core->discovery(), assign, setup));
    EXPECT_EQ(prompts.messages.back(), vx::res::LoadText(ids::ChooseOneAdapter));

    port->selectedAdapter = 1; // eth0
    const DevicePtr loggedIn = device(Serial(1));
    ASSERT_EQ(loggedIn->loginState.load(), LoginState::LoggedIn);
    // Without a logged-in device the table stays.
    const int handle = loggedIn->sessionHandle.exchange(0);
    ASSERT_TRUE(PrepareImageTest(core->access(), core->discovery(), assign, setup));
    EXPECT_EQ(setup.searchAddress, "192.168.1.3");
    EXPECT_TRUE(setup.playList.empty());
    EXPECT_EQ(core->table().RowCount(), 2);

    // With one the table is cleared, its session stays open for the test.
    loggedIn->sessionHandle.store(handle);
    port->successCount = port->failureCount = 7;
    ASSERT_TRUE(PrepareImageTest(core->access(), core->discovery(), assign, setup));
    ASSERT_EQ(setup.playList.size(), 1u);
    EXPECT_EQ(setup.playList[0], loggedIn);
    EXPECT_EQ(core->table().RowCount(), 0);
    EXPECT_EQ(port->successCount + port->failureCount, 0);
    EXPECT_EQ(loggedIn->sessionHandle.load(), handle);
    EXPECT_EQ(sessions(1), 1);
}

TEST_F(ImageTestLabTest, EndingTheTestShowsTheMainWindowAgainWithNoThreadLeft)
{
    startCameras({vx::test::NumberedLabCamera(1)});
    searchAndWait();
    waitForReads();
    QWidget mainWindow;
    mainWindow.show();
    port->selectedAdapter = 1;
    bool sawTest = false, barShowedVersion = false, escapeIgnored = false, threadsRan = false;
    QTimer::singleShot(0, [&] {
        auto* test = dynamic_cast<CImageTestDlg*>(QApplication::activeModalWidget());
        if (!test)
            return; // the test never opened: the checks below fail
        sawTest = !mainWindow.isVisible() && state.imageTestMode.load() == 1;
        threadsRan = RunUntil(ImageTestThreadsRun);
        barShowedVersion = RunUntil([&] { return test->versionBar()->text() == "V1.0.1"; }, 60000);
        QTest::keyClick(test, Qt::Key_Escape);
        QTest::keyClick(test, Qt::Key_Return);
        escapeIgnored = test->isVisible();
        QTest::mouseDClick(test, Qt::LeftButton);
    });
    StartImageTest(mainWindow, core->access(), core->discovery(), core->imageTest(),
                   core->settingsFile().settings().assign);
    EXPECT_TRUE(sawTest);
    EXPECT_TRUE(threadsRan);
    EXPECT_TRUE(barShowedVersion);
    EXPECT_TRUE(escapeIgnored);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(state.imageTestMode.load(), 0);
    EXPECT_FALSE(ImageTestThreadsRun());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace vx::video

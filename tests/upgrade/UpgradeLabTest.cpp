// The firmware upgrade end to end: the real core against the in-process simulator, whose
// cameras check the packages they receive, restart into them and report their versions.

#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackageWriter.h"
#include "firmware/FmwTestPackages.h"
#include "firmware/upgrade/UpgradeEngine.h"
#include "firmware/upgrade/UpgradeEvents.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"

#include <map>

namespace vx::upgrade {
namespace {

using vx::firmware::test::Bytes;
using vx::firmware::test::TempFolder;
using vx::test::NumberedLabCamera;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

QString Text(uint32_t id) { return vx::res::LoadText(id); }
std::string Serial(int n) { return NumberedLabCamera(n).serial; }

Bytes Package(const std::string& platform)
{
    vx::firmware::FmwPackageWriter writer;
    writer.setType(3);
    writer.addText(1, "vexmund");
    writer.addText(4, platform);
    writer.addImage(0x10, Bytes(200000, 9));
    return *writer.build();
}

Bytes Legacy(const std::string& platform)
{
    vx::firmware::FmwLegacyPackageWriter writer;
    writer.setPlatform(platform);
    writer.setPart(1, Bytes(50000, 4));
    return *writer.build();
}

class UpgradeLabTest : public vx::test::CoreLab {
protected:
    void startWith(int cameras, const std::function<void(camsim::FleetSpec&)>& adjust = {})
    {
        camsim::FleetSpec fleet = NumberedLabFleet(cameras);
        if (adjust)
            adjust(fleet);
        startLab(std::move(fleet));
        searchAndWait();
        ASSERT_EQ(core->table().RowCount(), cameras);
        waitForReads();
        // Every status a row shows, in order, per serial.
        auto apply = port->rowUpdateHandler;
        port->rowUpdateHandler = [this, apply](const vx::access::RowUpdate& update) {
            if (update.column() == vx::access::StatusColumn) {
                const std::string serial = RecordText(*update.device(), update.device()->serialNumber);
                history[serial].push_back(update.text());
                addresses[serial].push_back(RecordText(*update.device(), update.device()->ipAddress));
            }
            apply(update);
        };
        for (int row = 0; row < core->table().RowCount(); ++row)
            core->table().SetTicked(row, true);
    }
    UpgradeEngine& engine() { return core->upgrade(); }
    // Runs an upgrade command and waits until its controls are back.
    void runToEnd(const std::function<void()>& command, int wallMs = 60000)
    {
        const int finished = port->commandsFinished;
        command();
        ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }, wallMs)) << "the upgrade did not end";
        EXPECT_TRUE(port->commandControlsEnabled);
        EXPECT_EQ(state.busy.load(), 0);
        EXPECT_TRUE(engine().IsUpgradeComplete());
    }
    std::vector<camsim::UpgradeRecord> upgrades(int n)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        return snap.upgrades;
    }
    camsim::CameraSpec camera(int n)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        return snap.state;
    }
    // True when `expected` appear in this order among the row's statuses (each matched by
    // its start, so "上传文件 40%" matches "上传文件").
    bool showedInOrder(int n, const std::vector<QString>& expected)
    {
        size_t next = 0;
        for (const QString& shown : history[Serial(n)])
            if (next < expected.size() && shown.startsWith(expected[next]))
                ++next;
        return next == expected.size();
    }
    int count(int code) const { return static_cast<int>(std::count(port->notifications.begin(), port->notifications.end(), code)); }

    TempFolder folder;
    std::map<std::string, std::vector<QString>> history;
    std::map<std::string, std::vector<std::string>> addresses; // the device's address at each status
};

TEST_F(UpgradeLabTest, OneKeyUpgradeRunsThePipelineToSuccess)
{
    startWith(3);
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 1; // eth0: every camera is on its subnet
    // Left over from a batch file upload: the package's transfer events are the upgrade's all the same.
    device(Serial(2))->uploadKind.store(2);
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); });

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(cell(Serial(n), vx::access::StatusColumn), Text(ids::UpgradeSucceeded));
        EXPECT_EQ(cell(Serial(n), vx::access::NewVersionColumn), "V2.0.0.1");
        EXPECT_EQ(device(Serial(n))->result.load(), CommandResult::Success);
        EXPECT_EQ(camera(n).firmwareVersion, "V2.0.0.1");
        ASSERT_EQ(upgrades(n).size(), 1u);
        EXPECT_TRUE(upgrades(n)[0].accepted);
        EXPECT_TRUE(showedInOrder(n, {Text(ids::UploadCompleteVerifying), Text(ids::Upgrading),
                                      Text(ids::RebootingTryLogin), Text(ids::LoginSucceeded),
                                      Text(ids::UpgradeSucceeded)}))
            << QStringList(history[Serial(n)].begin(), history[Serial(n)].end()).join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(count(MsgUpgradeFinished), 1);
    // One read and check of the package for the whole run, not one per camera.
    EXPECT_EQ(engine().packageReads(), 1u);
    EXPECT_TRUE(port->recordedPrompts.messages.empty());
}

TEST_F(UpgradeLabTest, EachFaultEndsItsRowWithItsText)
{
    struct Case {
        const char* faults;
        const char* identify;
        uint32_t text;
        std::string_view step; // the failed step the outcome names; empty for a success
        uint32_t rebootMs = 3000;
    };
    const Case cases[] = {
        {"none", nullptr, ids::UpgradeSucceeded, {}},
        {"old-version", nullptr, ids::VersionsEqual, steps::VersionCompare},
        {"refuse-code:1009", nullptr, ids::FileRefused, steps::Verify},
        {"no-progress", nullptr, ids::ProgressFailed, steps::Upload},
        {"stall-upload", nullptr, ids::ProgressFailed, steps::Upload},
        {"silent-code:1009", nullptr, ids::VerifyTimeout, steps::Verify},
        {"fail-upload", nullptr, ids::UploadFileFailed, steps::Upload},
        {"refuse-upload", nullptr, ids::UploadFileFailed, steps::Upload},
        {"none", "XM530", ids::FirmwareMismatch, steps::Package},
        {"refuse-login", nullptr, ids::LoginFailed, steps::Login},
        // Accepts the package and stays away longer than the login after a restart may wait.
        {"none", nullptr, ids::LoginFailed, steps::RestartLogin, 400000},
    };
    const int cameras = static_cast<int>(std::size(cases));
    startWith(cameras, [&](camsim::FleetSpec& fleet) {
        for (int i = 0; i < cameras; ++i) {
            camsim::CameraSpec& spec = fleet.cameras[static_cast<size_t>(i)];
            ASSERT_TRUE(camsim::ParseFaults(cases[i].faults, spec.faults));
            if (cases[i].identify)
                spec.firmwareIdentify = cases[i].identify;
            spec.rebootMs = cases[i].rebootMs;
        }
    });
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 1;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); }, 120000);
    for (int i = 0; i < cameras; ++i) {
        SCOPED_TRACE(cases[i].faults);
        const int n = i + 1;
        EXPECT_EQ(cell(Serial(n), vx::access::StatusColumn), Text(cases[i].text));
        EXPECT_EQ(device(Serial(n))->result.load(),
                  cases[i].text == ids::UpgradeSucceeded ? CommandResult::Success : CommandResult::Failure);
    }
    EXPECT_EQ(count(MsgUpgradeFinished), 1);
    // The same as data: one outcome per camera, a failure naming its pipeline step.
    ASSERT_EQ(port->commandsEnded.size(), 1u);
    const auto& outcomes = port->commandsEnded[0].outcomes;
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (int i = 0; i < cameras; ++i) {
        SCOPED_TRACE(cases[i].faults);
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].device, device(Serial(i + 1)));
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].succeeded(), cases[i].step.empty());
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].step, cases[i].step);
    }
}

// A command pressed while an upgrade runs is ignored: the time synchronisation, pressed three
// times, neither reaches a camera nor writes over the upgrade's row texts.
TEST_F(UpgradeLabTest, ATimeSyncPressedDuringAnUpgradeLeavesItsRowsAlone)
{
    startWith(3, [](camsim::FleetSpec& fleet) { fleet.cameras[2].firmwareIdentify = "XM530"; });
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 1;
    runToEnd([&] {
        engine().OneKeyUpgrade(QString::fromStdString(file));
        for (int press = 0; press < 3; ++press)
            EXPECT_FALSE(core->batch().SyncTime());
    });
    EXPECT_EQ(cell(Serial(1), vx::access::StatusColumn), Text(ids::UpgradeSucceeded));
    EXPECT_EQ(cell(Serial(3), vx::access::StatusColumn), Text(ids::FirmwareMismatch));
    for (int n = 1; n <= 3; ++n) {
        camsim::CameraSnapshot snap;
        ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        EXPECT_TRUE(std::none_of(snap.documents.begin(), snap.documents.end(),
                                 [](const camsim::ReceivedDocument& d) { return d.code == 1005; }))
            << Serial(n);
    }
    ASSERT_EQ(port->commandsEnded.size(), 1u);
    EXPECT_EQ(port->commandsEnded[0].kind, vx::access::CommandKind::Upgrade);
}

TEST_F(UpgradeLabTest, PackageFailingTheLibraryCheckEndsAtTheFirstAttempt)
{
    startWith(2);
    Bytes damaged = Package("IPC_HI3516EV300_V2.0.0.1_X");
    damaged.back() ^= 0x11;
    const std::string file = folder.write("fw.bin", damaged);
    port->selectedAdapter = 1;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); });
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(cell(Serial(n), vx::access::StatusColumn), Text(ids::SubmitFailed));
        EXPECT_TRUE(upgrades(n).empty()); // nothing was sent
    }
    EXPECT_EQ(engine().packageReads(), 1u);
}

TEST_F(UpgradeLabTest, UnreadablePathEndsWithTheSubmissionFailure)
{
    startWith(1);
    port->selectedAdapter = 1;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString((folder.path() / "gone.bin").string())); });
    EXPECT_EQ(cell(Serial(1), vx::access::StatusColumn), Text(ids::SubmitFailed));
    EXPECT_TRUE(upgrades(1).empty());
}

TEST_F(UpgradeLabTest, PromptsBeforeAnyUpgrade)
{
    startWith(1);
    engine().OneKeyUpgrade(QString());
    engine().DirectoryUpgrade(QString());
    engine().DirectoryUpgrade(QString::fromStdString(folder.path().string()));
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 0; // "所有网卡" with two adapters
    engine().OneKeyUpgrade(QString::fromStdString(file));
    const std::vector<QString> expected = {Text(ids::SelectUpgradeFile), Text(ids::SelectUpgradeDirectory),
                                           Text(ids::NoFirmwareInDirectory), Text(ids::NoValidAdapter)};
    EXPECT_EQ(port->recordedPrompts.messages, expected);
    EXPECT_EQ(state.busy.load(), 0);

    // No ticked row: the message, and the command ends.
    for (int row = 0; row < core->table().RowCount(); ++row)
        core->table().SetTicked(row, false);
    port->selectedAdapter = 1;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); });
    EXPECT_EQ(port->recordedPrompts.messages.back(), Text(ids::SelectDeviceFirst));
}

TEST_F(UpgradeLabTest, DirectoryUpgradeOffersTheNewestMatchingPackage)
{
    startWith(2, [](camsim::FleetSpec& fleet) { fleet.cameras[1].firmwareIdentify = "XM530"; });
    folder.write("a_old.bin", Legacy("A_HI3516EV300_V1.0.0.9_X"));
    std::filesystem::create_directory(folder.path() / "sub");
    folder.write("sub/b_new.bin", Legacy("A_HI3516EV300_V1.0.1.0_X"));
    folder.write("c_other.bin", Package("IPC_HI3518_V3.0.0.0_X"));
    runToEnd([&] { engine().DirectoryUpgrade(QString::fromStdString(folder.path().string())); });

    std::vector<std::string> offered;
    for (const FirmwareFile& f : engine().directoryFiles())
        offered.push_back(f.name);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "a_old.bin"), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "b_new.bin"), 1);

    EXPECT_EQ(cell(Serial(1), vx::access::StatusColumn), Text(ids::UpgradeSucceeded));
    EXPECT_EQ(cell(Serial(1), vx::access::NewVersionColumn), "V1.0.1.0");
    EXPECT_EQ(cell(Serial(2), vx::access::StatusColumn), Text(ids::FirmwareMismatch));
    EXPECT_TRUE(upgrades(2).empty());
}

TEST_F(UpgradeLabTest, OneKeyUpgradeMovesCamerasOntoTheAdapterAndBack)
{
    startWith(1);
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 2; // eth1, 10.0.0.3: the camera lies outside it
    const std::string before = camera(1).ip;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); }, 120000);
    EXPECT_EQ(camera(1).firmwareVersion, "V2.0.0.1");
    EXPECT_EQ(device(Serial(1))->result.load(), CommandResult::Success);
    EXPECT_EQ(camera(1).ip, before);
    const std::vector<std::string>& seen = addresses[Serial(1)];
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& a) { return a.rfind("10.", 0) == 0; }))
        << "the camera was not upgraded on the adapter's subnet";
}

TEST_F(UpgradeLabTest, ClosingDuringAnUpgradeIsClean)
{
    startWith(2);
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 1;
    engine().OneKeyUpgrade(QString::fromStdString(file));
    ASSERT_TRUE(RunUntil([&] { return !upgrades(1).empty(); }, 30000));
    core->stop(); // joins every thread while devices are mid-pipeline
    core.reset();
}

} // namespace
} // namespace vx::upgrade

// The firmware upgrade end to end: the real core against the in-process simulator, whose
// cameras check the packages they receive, restart into them and report their versions and
// identities.

#include "access/ReadBack.h"
#include "access/ReadBackText.h"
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
using vx::access::ReadBackFailureText;
using vx::access::Verification;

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

// The fault with which a camera takes a package and restarts into another version than it names
// (and than it ran before, so only the package's version tells that the upgrade went wrong).
constexpr const char* OtherVersionFault = "wrong-version:V3.0.0.0";

class UpgradeLabTest : public vx::test::CoreLab {
protected:
    // Cameras 1..cameras are the rows. Cameras that `adjust` appends to the fleet stay unplugged
    // through the search (no rows); a test plugs them in when it wants them to answer.
    void startWith(int cameras, const std::function<void(camsim::FleetSpec&)>& adjust = {})
    {
        camsim::FleetSpec fleet = NumberedLabFleet(cameras);
        if (adjust)
            adjust(fleet);
        const size_t fleetSize = fleet.cameras.size();
        startLab(std::move(fleet));
        for (size_t i = static_cast<size_t>(cameras); i < fleetSize; ++i)
            ASSERT_TRUE(sim->setOnline(i, false));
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
    // The device information reads (201) the simulator's camera at `index` answered.
    int deviceInfoReads(size_t index)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(index, snap));
        const auto isDeviceInfoRead = [](const camsim::ReceivedDocument& d) {
            return d.code == vx::access::ReadDeviceInfo && d.call == vx::netsdk::wire::CallKind::GetConfig &&
                   d.answered;
        };
        return static_cast<int>(std::count_if(snap.documents.begin(), snap.documents.end(), isDeviceInfoRead));
    }
    // The one upgrade's outcome for camera n.
    vx::access::CommandOutcome outcome(int n)
    {
        EXPECT_EQ(port->commandsEnded.size(), 1u);
        for (const vx::access::CommandOutcome& o : port->commandsEnded.at(0).outcomes)
            if (o.device == device(Serial(n)))
                return o;
        ADD_FAILURE() << "no outcome for camera " << n;
        return {};
    }
    // Whether camera n's step `name` was reported in `state`.
    bool stepSeen(int n, std::string_view name, vx::access::StepState stepState) const
    {
        const DevicePtr d = device(Serial(n));
        const auto matches = [&](const vx::access::HeadlessWindowPort::StepSeen& s) {
            return s.kind == vx::access::CommandKind::Upgrade && s.device == d && s.step == name &&
                   s.state == stepState;
        };
        return std::any_of(port->steps.begin(), port->steps.end(), matches);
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
    // Each camera proved the upgrade: it answered the device information read on its new session
    // with its own identity, and reported the package's version.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(outcome(n).succeeded());
        EXPECT_EQ(outcome(n).verification, Verification::Verified);
        EXPECT_EQ(deviceInfoReads(static_cast<size_t>(n - 1)), 1);
        EXPECT_TRUE(stepSeen(n, steps::Identity, vx::access::StepState::Done));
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
        QString text;
        std::string_view step; // the failed step the outcome names; empty for a success
        Verification verification = Verification::NotRead;
        const char* differing = "";
        uint32_t rebootMs = 3000;
    };
    const Case cases[] = {
        {"none", nullptr, Text(ids::UpgradeSucceeded), {}, Verification::Verified},
        // Back with the firmware it ran before, not the package's.
        {"old-version", nullptr, ReadBackFailureText("FileSystemVersion"), steps::VersionCompare,
         Verification::Differs, "FileSystemVersion"},
        // Back with a version that is new, but not the package's.
        {OtherVersionFault, nullptr, ReadBackFailureText("FileSystemVersion"), steps::VersionCompare,
         Verification::Differs, "FileSystemVersion"},
        // The identity read on the new session goes unanswered, or is refused.
        {"silent-code:201", nullptr, ReadBackFailureText({}), steps::Identity, Verification::Unanswered},
        {"refuse-code:201", nullptr, ReadBackFailureText({}), steps::Identity, Verification::Unanswered},
        {"refuse-code:1009", nullptr, Text(ids::FileRefused), steps::Verify},
        {"no-progress", nullptr, Text(ids::ProgressFailed), steps::Upload},
        {"stall-upload", nullptr, Text(ids::ProgressFailed), steps::Upload},
        {"silent-code:1009", nullptr, Text(ids::VerifyTimeout), steps::Verify},
        {"fail-upload", nullptr, Text(ids::UploadFileFailed), steps::Upload},
        {"refuse-upload", nullptr, Text(ids::UploadFileFailed), steps::Upload},
        {"none", "XM530", Text(ids::FirmwareMismatch), steps::Package},
        {"refuse-login", nullptr, Text(ids::LoginFailed), steps::Login},
        // Accepts the package and stays away longer than the login after a restart may wait.
        {"none", nullptr, Text(ids::LoginFailed), steps::RestartLogin, Verification::NotRead, "", 400000},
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
        EXPECT_EQ(cell(Serial(n), vx::access::StatusColumn), cases[i].text);
        EXPECT_EQ(device(Serial(n))->result.load(),
                  cases[i].step.empty() ? CommandResult::Success : CommandResult::Failure);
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
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].verification, cases[i].verification);
        EXPECT_EQ(outcomes[static_cast<size_t>(i)].differing, cases[i].differing);
    }
}

// The camera accepted the package and restarted, but runs another version than the package
// names: the upgrade failed, and the outcome names the version as what the read-back found.
TEST_F(UpgradeLabTest, AVersionOtherThanThePackagesFailsTheUpgrade)
{
    startWith(2, [](camsim::FleetSpec& fleet) {
        ASSERT_TRUE(camsim::ParseFaults(OtherVersionFault, fleet.cameras[1].faults));
    });
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 1;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); });

    // The simulator took the package for V2.0.0.1 and runs something else.
    ASSERT_EQ(upgrades(2).size(), 1u);
    EXPECT_TRUE(upgrades(2)[0].accepted);
    EXPECT_EQ(upgrades(2)[0].version, "V2.0.0.1");
    EXPECT_EQ(camera(2).firmwareVersion, "V3.0.0.0");
    EXPECT_EQ(cell(Serial(2), vx::access::NewVersionColumn), "V3.0.0.0");
    EXPECT_EQ(cell(Serial(2), vx::access::StatusColumn), ReadBackFailureText("FileSystemVersion"));
    EXPECT_EQ(device(Serial(2))->result.load(), CommandResult::Failure);
    const vx::access::CommandOutcome failed = outcome(2);
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.step, steps::VersionCompare);
    EXPECT_EQ(failed.verification, Verification::Differs);
    EXPECT_EQ(failed.differing, "FileSystemVersion");
    // It was the camera that answered: the identity passed before the version was judged.
    EXPECT_EQ(deviceInfoReads(1), 1);
    EXPECT_TRUE(stepSeen(2, steps::Identity, vx::access::StepState::Done));

    // Its neighbour runs the package's version and is verified.
    EXPECT_EQ(camera(1).firmwareVersion, "V2.0.0.1");
    EXPECT_EQ(outcome(1).verification, Verification::Verified);
}

// With read-backs off the upgrade is judged as it always was: a changed version succeeds (even
// one the package does not name), an unchanged one fails with its own text, and nothing is read
// from the cameras.
TEST_F(UpgradeLabTest, WithoutReadBacksAChangedVersionIsTheSuccess)
{
    startWith(3, [](camsim::FleetSpec& fleet) {
        ASSERT_TRUE(camsim::ParseFaults("old-version", fleet.cameras[1].faults));
        ASSERT_TRUE(camsim::ParseFaults(OtherVersionFault, fleet.cameras[2].faults));
    });
    core->access().setReadBack(false);
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 1;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); });

    EXPECT_EQ(cell(Serial(1), vx::access::StatusColumn), Text(ids::UpgradeSucceeded));
    EXPECT_EQ(camera(1).firmwareVersion, "V2.0.0.1");
    EXPECT_TRUE(outcome(1).succeeded());
    EXPECT_EQ(outcome(1).verification, Verification::NotRead);

    EXPECT_TRUE(upgrades(2).at(0).accepted);
    EXPECT_EQ(cell(Serial(2), vx::access::StatusColumn), Text(ids::VersionsEqual));
    EXPECT_EQ(outcome(2).step, steps::VersionCompare);
    EXPECT_EQ(outcome(2).verification, Verification::NotRead);

    EXPECT_EQ(camera(3).firmwareVersion, "V3.0.0.0");
    EXPECT_EQ(cell(Serial(3), vx::access::StatusColumn), Text(ids::UpgradeSucceeded));
    EXPECT_TRUE(outcome(3).succeeded());
    EXPECT_EQ(outcome(3).verification, Verification::NotRead);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(deviceInfoReads(i), 0) << i;
}

// After an address conflict, another device answers at an upgraded camera's address while the
// camera itself is away: the identity it reports, not its version, tells them apart. Each
// camera stays away after its restart; a stand-in at its address reports the package's version.
TEST_F(UpgradeLabTest, TheCameraBackFromTheRestartMustBeTheOneUpgraded)
{
    struct Case {
        const char* name;
        const char* serial; // the stand-in's; null: the camera's own
        std::string mac;    // the stand-in's
        QString text;
        std::string_view step;
        Verification verification;
        const char* differing;
    };
    const Case cases[] = {
        {"a recorder at the shared address", "NVR0001", "00:1A:2B:00:09:01", ReadBackFailureText("SerialNumber"),
         steps::Identity, Verification::Differs, "SerialNumber"},
        {"a device with the same serial number and another MAC", nullptr, "00:1A:2B:00:09:02",
         ReadBackFailureText("MAC"), steps::Identity, Verification::Differs, "MAC"},
        // The MAC the search reported, written in lower case: the same camera.
        {"the same identity, the MAC in lower case", nullptr,
         QString::fromStdString(NumberedLabCamera(3).mac).toLower().toStdString(),
         Text(ids::UpgradeSucceeded), {}, Verification::Verified, ""},
    };
    const int cameras = static_cast<int>(std::size(cases));
    startWith(cameras, [&](camsim::FleetSpec& fleet) {
        for (int i = 0; i < cameras; ++i) {
            fleet.cameras[static_cast<size_t>(i)].rebootMs = 400000;
            camsim::CameraSpec standIn = NumberedLabCamera(i + 1);
            if (cases[i].serial)
                standIn.serial = cases[i].serial;
            standIn.mac = cases[i].mac;
            standIn.firmwareVersion = "V2.0.0.1";
            fleet.cameras.push_back(standIn);
        }
    });
    ASSERT_NE(cases[2].mac, NumberedLabCamera(3).mac) << "the lab's MAC has no letters to change the case of";
    // Plugged in now: until a camera restarts, the camera itself (first in the fleet) answers.
    for (int i = 0; i < cameras; ++i)
        ASSERT_TRUE(sim->setOnline(static_cast<size_t>(cameras + i), true));
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 1;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); }, 120000);

    for (int i = 0; i < cameras; ++i) {
        SCOPED_TRACE(cases[i].name);
        const int n = i + 1;
        // The package went to the camera; the stand-in only answered after the restart.
        ASSERT_EQ(upgrades(n).size(), 1u);
        EXPECT_TRUE(upgrades(n)[0].accepted);
        camsim::CameraSnapshot standIn;
        ASSERT_TRUE(sim->snapshot(static_cast<size_t>(cameras + i), standIn));
        EXPECT_TRUE(standIn.upgrades.empty());
        EXPECT_EQ(deviceInfoReads(static_cast<size_t>(cameras + i)), 1);
        EXPECT_EQ(cell(Serial(n), vx::access::NewVersionColumn), "V2.0.0.1");
        EXPECT_EQ(cell(Serial(n), vx::access::StatusColumn), cases[i].text);
        EXPECT_EQ(outcome(n).step, cases[i].step);
        EXPECT_EQ(outcome(n).verification, cases[i].verification);
        EXPECT_EQ(outcome(n).differing, cases[i].differing);
        EXPECT_EQ(device(Serial(n))->result.load(),
                  cases[i].step.empty() ? CommandResult::Success : CommandResult::Failure);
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
    // Verified against the version of the package chosen for it, not of another in the folder.
    EXPECT_EQ(camera(1).firmwareVersion, "V1.0.1.0");
    EXPECT_EQ(outcome(1).verification, Verification::Verified);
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

// A camera whose read-back failed is handled as any failed upgrade: the address it was moved to
// for the upgrade is not given back (only a succeeded camera's is), while its neighbour's is.
TEST_F(UpgradeLabTest, AFailedReadBackKeepsTheUpgradeAddress)
{
    startWith(2, [](camsim::FleetSpec& fleet) {
        ASSERT_TRUE(camsim::ParseFaults(OtherVersionFault, fleet.cameras[1].faults));
    });
    const std::string file = folder.write("fw.bin", Package("IPC_HI3516EV300_V2.0.0.1_X"));
    port->selectedAdapter = 2; // eth1: both cameras are moved onto 10.x for the upgrade
    const std::string before = camera(1).ip;
    runToEnd([&] { engine().OneKeyUpgrade(QString::fromStdString(file)); }, 120000);
    EXPECT_EQ(outcome(1).verification, Verification::Verified);
    EXPECT_EQ(camera(1).ip, before);
    EXPECT_EQ(outcome(2).verification, Verification::Differs);
    EXPECT_TRUE(upgrades(2).at(0).accepted);
    EXPECT_EQ(camera(2).ip.rfind("10.", 0), 0u) << camera(2).ip;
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

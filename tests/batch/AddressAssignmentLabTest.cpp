// Address assignment end to end: the real core against the in-process simulator, the cameras'
// own state telling what they were sent.

#include "batch/AddressAssignment.h"
#include "batch/BatchEvents.h"
#include "batch/BatchSummary.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"
#include "support/CallRecorder.h"
#include "support/CoreLab.h"

#include <set>

namespace vx::batch {
namespace {

using vx::test::NumberedLabCamera;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

QString Text(uint32_t id) { return vx::res::LoadText(id); }
std::string Serial(int n) { return NumberedLabCamera(n).serial; }

class AddressAssignmentLabTest : public vx::test::CoreLab {
protected:
    // A numbered lab of `cameras` whose cameras the test may adjust, searched and all ticked.
    void startWith(int cameras, const std::function<void(camsim::FleetSpec&)>& adjust = {})
    {
        camsim::FleetSpec fleet = NumberedLabFleet(cameras);
        for (camsim::CameraSpec& c : fleet.cameras)
            c.gateway = "192.168.1.254"; // differs from the gateway mode 0 writes
        if (adjust)
            adjust(fleet);
        startLab(std::move(fleet));
        port->notificationHandler = [this](const vx::access::WindowNotification& n) { core->handleNotification(n); };
        searchAndWait();
        ASSERT_EQ(core->table().RowCount(), cameras);
        tickAll(true);
    }
    void tickAll(bool ticked)
    {
        for (int row = 0; row < core->table().RowCount(); ++row)
            core->table().SetTicked(row, ticked);
    }
    AddressAssignment& assignment() { return core->addressAssignment(); }
    vx::settings::AddressAssignSettings& assign() { return core->settingsFile().settings().assign; }
    void setAssign(int mode, const char* start, const char* mask = "", const char* gateway = "")
    {
        assign().mode = mode;
        vx::platform::CopyToField(assign().startAddress, start);
        vx::platform::CopyToField(assign().subnetMask, mask);
        vx::platform::CopyToField(assign().gateway, gateway);
    }
    // Runs a command of the assignment and waits until the controls are back.
    void runToEnd(const std::function<void()>& command)
    {
        const int finished = port->commandsFinished;
        command();
        ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000))
            << "the command did not end";
        EXPECT_TRUE(port->commandControlsEnabled);
        EXPECT_EQ(state.busy.load(), 0);
    }
    camsim::CameraSpec camera(int n)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        return snap.state;
    }
    int addressChanges(int n)
    {
        camsim::CameraSnapshot snap;
        EXPECT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(Serial(n))), snap));
        return snap.addressChanges;
    }
    bool notified(int code) const
    {
        return std::find(port->notifications.begin(), port->notifications.end(), code) != port->notifications.end();
    }
    std::vector<QString>& messages() { return port->recordedPrompts.messages; }
    void takeOffline(int n, uint32_t ms)
    {
        const size_t index = static_cast<size_t>(sim->findCamera(Serial(n)));
        ASSERT_TRUE(sim->setRebootMs(index, ms));
        ASSERT_TRUE(sim->reboot(index));
    }
    void expectRow(int n, const char* address, uint32_t status)
    {
        SCOPED_TRACE(Serial(n));
        EXPECT_EQ(cell(Serial(n), 0), QString::fromUtf8(address));
        EXPECT_EQ(core->table().GetCellLinkText(rowOf(Serial(n)), 0), QStringLiteral("http://") + address);
        EXPECT_EQ(cell(Serial(n), 3), Text(status));
        EXPECT_EQ(RecordText(*device(Serial(n)), device(Serial(n))->ipAddress), address);
    }
};

TEST_F(AddressAssignmentLabTest, AutomaticModeEndsSilentlyWithEveryCameraAtItsNewAddress)
{
    startWith(3, [](camsim::FleetSpec& f) { f.cameras[1].mask = "255.255.0.0"; });
    setAssign(0, "", "255.0.0.0", "9.9.9.9"); // mask and gateway of the settings are not used in mode 0
    runToEnd([&] { assignment().ChangeAddresses(); });

    // The PC is 192.168.1.3: its host number is skipped; .4 is free once camera 1 left .11.
    const char* expected[] = {"192.168.1.4", "192.168.1.5", "192.168.1.6"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, expected[n - 1]);
        EXPECT_EQ(camera(n).gateway, "192.168.1.1"); // the PC's prefix and 1
        expectRow(n, expected[n - 1], ids::AddressChangeSucceeded);
    }
    EXPECT_EQ(camera(1).mask, "255.255.255.0"); // the masks as the cameras reported them
    EXPECT_EQ(camera(2).mask, "255.255.0.0");
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(notified(MsgAddressChangeFinished));

    // The start address followed each step and is in the file.
    vx::settings::SettingsFile saved(settingsDir.path().toStdString());
    ASSERT_EQ(saved.LoadSettings(), vx::settings::kSettingsLoaded);
    EXPECT_EQ(vx::platform::FieldText(saved.settings().assign.startAddress), "192.168.1.7");
}

struct ModeCase {
    const char* name;
    int mode;
    const char* start;
    const char* addresses[2];
};

class AddressModeLabTest : public AddressAssignmentLabTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AddressModeLabTest, WritesTheSettingsMaskAndGateway)
{
    const ModeCase& c = GetParam();
    startWith(2);
    setAssign(c.mode, c.start, "255.255.0.0", "192.168.7.1");
    runToEnd([&] { assignment().ChangeAddresses(); });
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, c.addresses[n - 1]);
        EXPECT_EQ(camera(n).mask, "255.255.0.0");
        EXPECT_EQ(camera(n).gateway, "192.168.7.1");
        expectRow(n, c.addresses[n - 1], ids::AddressChangeSucceeded);
    }
    EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, AddressModeLabTest,
                         ::testing::Values(ModeCase{"StartAddress", 1, "192.168.7.254", {"192.168.7.254", "192.168.7.255"}},
                                           ModeCase{"Fixed", 2, "192.168.7.9", {"192.168.7.9", "192.168.7.9"}}),
                         [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

TEST_F(AddressAssignmentLabTest, RefusedChangeShowsTheFailureAndRestoresTheRecord)
{
    startWith(2, [](camsim::FleetSpec& f) { f.cameras[1].faults.refuseAddress = true; });
    setAssign(0, "");
    runToEnd([&] { assignment().ChangeAddresses(); });

    EXPECT_EQ(camera(1).ip, "192.168.1.4");
    expectRow(1, "192.168.1.4", ids::AddressChangeSucceeded);
    // Camera 2 refused: its row and record keep the old values, the verification does not wait
    // for it, and the command ends without a summary.
    EXPECT_EQ(camera(2).ip, "192.168.1.12");
    expectRow(2, "192.168.1.12", ids::AddressChangeFailed);
    const DevicePtr refused = device(Serial(2));
    EXPECT_EQ(RecordText(*refused, refused->gateway), "192.168.1.254");
    EXPECT_EQ(RecordText(*refused, refused->subnetMask), "255.255.255.0");
    EXPECT_TRUE(messages().empty());

    // The same as data: camera 1 verified at its new address, camera 2 refused the change with
    // the SDK's answer; each change's step started and ended.
    ASSERT_TRUE(RunUntil([&] { return !port->commandsEnded.empty(); }));
    const auto& ended = port->commandsEnded.back();
    EXPECT_EQ(ended.kind, vx::access::CommandKind::AddressChange);
    ASSERT_EQ(ended.outcomes.size(), 2u);
    EXPECT_TRUE(ended.outcomes[0].succeeded()) << ended.outcomes[0].step;
    EXPECT_EQ(ended.outcomes[1].result, vx::access::OutcomeResult::Failed);
    EXPECT_EQ(ended.outcomes[1].step, steps::Modify);
    EXPECT_TRUE(ended.outcomes[1].answer.has_value());
    for (int n = 1; n <= 2; ++n) {
        const auto stepsOf = [&](vx::access::StepState wanted) {
            return std::count_if(port->steps.begin(), port->steps.end(), [&](const auto& seen) {
                return seen.device == device(Serial(n)) && seen.step == steps::Modify && seen.state == wanted;
            });
        };
        EXPECT_EQ(stepsOf(vx::access::StepState::Started), 1) << n;
        EXPECT_EQ(stepsOf(vx::access::StepState::Done), 1) << n;
    }
}

TEST_F(AddressAssignmentLabTest, CameraFoundAtAnotherAddressGivesTheSummary)
{
    startWith(2, [](camsim::FleetSpec& f) { f.cameras[1].faults.keepAddress = true; });
    setAssign(0, "");
    runToEnd([&] { assignment().ChangeAddresses(); });

    EXPECT_EQ(cell(Serial(2), 3), Text(ids::AddressChangeFailed));
    EXPECT_EQ(cell(Serial(1), 3), Text(ids::AddressChangeSucceeded));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], BatchSummaryText(ids::AddressSummary, 1, 1));
    EXPECT_FALSE(notified(MsgAddressChangeFinished));
}

TEST_F(AddressAssignmentLabTest, NothingTickedAsksToTickEveryRow)
{
    startWith(2);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        tickAll(false);
        messages().clear();
        port->recordedPrompts.answerYes = yes;
        runToEnd([&] { assignment().ChangeAddresses(); });
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], Text(ids::SelectAllQuestion));
        for (int row = 0; row < core->table().RowCount(); ++row)
            EXPECT_EQ(core->table().IsTicked(row), yes);
        EXPECT_EQ(addressChanges(1) + addressChanges(2), 0); // the user starts the command again
    }
}

TEST_F(AddressAssignmentLabTest, TimeoutAnsweredYesKeepsWaitingUntilTheCameraIsBack)
{
    startWith(2);
    setAssign(0, "");
    // Camera 2 is off the network during the change and well past the first time-out.
    takeOffline(2, 60000);
    port->recordedPrompts.answerYes = true;
    const int finished = port->commandsFinished;
    assignment().ChangeAddresses();
    ASSERT_TRUE(RunUntil([&] { return !messages().empty(); }, 60000));
    EXPECT_EQ(messages()[0], Text(ids::AddressChangeTimeout));
    EXPECT_TRUE(assignment().active());
    EXPECT_FALSE(port->commandControlsEnabled);
    EXPECT_EQ(port->commandsFinished, finished);

    ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000));
    // The question came again every 15 s while the camera was away; nothing else was shown.
    for (const QString& message : messages())
        EXPECT_EQ(message, Text(ids::AddressChangeTimeout));
    EXPECT_TRUE(notified(MsgAddressChangeFinished));
    EXPECT_EQ(cell(Serial(1), 3), Text(ids::AddressChangeSucceeded));
    EXPECT_EQ(cell(Serial(2), 3), Text(ids::AddressChangeFailed)); // it never answered the change
}

TEST_F(AddressAssignmentLabTest, TimeoutAnsweredNoEndsWithoutSummary)
{
    startWith(2);
    setAssign(0, "");
    takeOffline(2, 600000);
    port->recordedPrompts.answerYes = false;
    runToEnd([&] { assignment().ChangeAddresses(); });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], Text(ids::AddressChangeTimeout));
    EXPECT_FALSE(notified(MsgAddressChangeFinished));
    EXPECT_EQ(camera(1).ip, "192.168.1.4"); // the change itself happened
}

TEST_F(AddressAssignmentLabTest, AllNetworkSwitchesOnlySupportingCamerasInTheOtherState)
{
    startWith(4, [](camsim::FleetSpec& f) {
        f.cameras[0].allNetSupported = false;
        f.cameras[1].allNetSupported = true;
        f.cameras[2].allNetSupported = true;
        f.cameras[2].allNetEnabled = true;
        f.cameras[3].allNetSupported = true;
        f.cameras[3].faults.refuseAddress = true;
    });
    const QString untouchedStatus = cell(Serial(1), 3);
    const QString untouchedAllNet = cell(Serial(1), 2);
    const QString alreadyOnStatus = cell(Serial(3), 3);
    runToEnd([&] { assignment().SetAllNetwork(true); });

    EXPECT_EQ(cell(Serial(1), 3), untouchedStatus);
    EXPECT_EQ(cell(Serial(1), 2), untouchedAllNet);
    EXPECT_EQ(addressChanges(1), 0);
    EXPECT_FALSE(camera(1).allNetEnabled);

    EXPECT_EQ(cell(Serial(2), 3), Text(ids::ChangeSucceeded));
    EXPECT_EQ(cell(Serial(2), 2), Text(ids::AllNetworkEnabled));
    EXPECT_TRUE(camera(2).allNetEnabled);
    EXPECT_EQ(camera(2).ip, "192.168.1.12");

    EXPECT_EQ(cell(Serial(3), 3), alreadyOnStatus);
    EXPECT_EQ(addressChanges(3), 0);

    EXPECT_EQ(cell(Serial(4), 3), Text(ids::ChangeFailed));
    EXPECT_EQ(cell(Serial(4), 2), Text(ids::AllNetworkDisabled));
    EXPECT_EQ(device(Serial(4))->allNetEnabled, 0); // the record says what the camera has

    runToEnd([&] { assignment().SetAllNetwork(false); });
    EXPECT_FALSE(camera(2).allNetEnabled);
    EXPECT_FALSE(camera(3).allNetEnabled);
    EXPECT_EQ(cell(Serial(3), 2), Text(ids::AllNetworkDisabled));
    EXPECT_TRUE(messages().empty());

    tickAll(false);
    runToEnd([&] { assignment().SetAllNetwork(true); });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], Text(ids::SelectDeviceFirst));
}

TEST_F(AddressAssignmentLabTest, UpgradeReaddressingAndRestoreRoundTrip)
{
    startWith(3);
    setAssign(0, "10.0.0.50");
    int upgradesStarted = 0;
    // The cameras are on eth0's subnet; the upgrade runs on eth1 (10.0.0.3).
    assignment().ReaddressForUpgrade("10.0.0.3", [&] { ++upgradesStarted; });
    ASSERT_TRUE(RunUntil([&] { return upgradesStarted > 0; }, 60000));
    EXPECT_EQ(upgradesStarted, 1);
    EXPECT_EQ(assignment().phase(), AddressAssignment::Phase::BeforeUpgrade);
    EXPECT_EQ(assignment().savedCount(), 3u);
    const char* temporary[] = {"10.0.0.50", "10.0.0.51", "10.0.0.52"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(camera(n).ip, temporary[n - 1]);
        EXPECT_EQ(camera(n).mask, "255.255.255.0");
        EXPECT_EQ(camera(n).gateway, "10.0.0.1");
        expectRow(n, temporary[n - 1], ids::AddressChangeSucceeded);
    }
    EXPECT_EQ(assign().mode, 1);

    // The restore reloads the settings from the file: an unsaved edit is gone afterwards.
    assign().mode = 2;
    const int finished = port->commandsFinished;
    assignment().RestoreAddressesAfterUpgrade({{device(Serial(1)), 1, false},
                                               {device(Serial(2)), 0, false},
                                               {device(Serial(3)), 1, false}});
    ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000));
    EXPECT_EQ(camera(1).ip, "192.168.1.11");
    EXPECT_EQ(camera(1).gateway, "192.168.1.254");
    EXPECT_EQ(camera(2).ip, "10.0.0.51"); // its upgrade failed: it keeps the temporary address
    EXPECT_EQ(camera(3).ip, "192.168.1.13");
    expectRow(1, "192.168.1.11", ids::AddressChangeSucceeded);
    expectRow(3, "192.168.1.13", ids::AddressChangeSucceeded);
    EXPECT_EQ(assignment().phase(), AddressAssignment::Phase::None);
    EXPECT_EQ(assignment().savedCount(), 0u);
    EXPECT_EQ(assign().mode, 1);
    EXPECT_TRUE(messages().empty());
}

TEST_F(AddressAssignmentLabTest, UpgradeOnTheCamerasSubnetChangesNothing)
{
    startWith(2);
    int upgradesStarted = 0;
    assignment().ReaddressForUpgrade("192.168.1.3", [&] { ++upgradesStarted; });
    ASSERT_TRUE(RunUntil([&] { return upgradesStarted > 0; }, 60000));
    EXPECT_EQ(assignment().savedCount(), 0u);
    EXPECT_EQ(assignment().phase(), AddressAssignment::Phase::None);
    EXPECT_EQ(addressChanges(1) + addressChanges(2), 0);
    runToEnd([&] { assignment().RestoreAddressesAfterUpgrade({{device(Serial(1)), 1, false}}); });
    EXPECT_EQ(addressChanges(1), 0);
}

TEST_F(AddressAssignmentLabTest, DirectoryUpgradeKeepsTheTemporaryAddresses)
{
    startWith(1);
    setAssign(1, "10.0.0.70");
    int upgradesStarted = 0;
    assignment().ReaddressForUpgrade("10.0.0.3", [&] { ++upgradesStarted; });
    ASSERT_TRUE(RunUntil([&] { return upgradesStarted > 0; }, 60000));
    ASSERT_EQ(camera(1).ip, "10.0.0.70");
    runToEnd([&] { assignment().RestoreAddressesAfterUpgrade({{device(Serial(1)), 1, true}}); });
    EXPECT_EQ(camera(1).ip, "10.0.0.70");
    EXPECT_EQ(assignment().savedCount(), 0u);
}

// The window's thread neither calls the SDK nor waits while the ticked cameras are re-addressed,
// one of them off the network (its change waits for an answer that never comes): the changes
// run on the address thread.
TEST_F(AddressAssignmentLabTest, ReaddressingASilentCameraNeverMakesTheWindowWait)
{
    startWith(2);
    setAssign(0, "");
    takeOffline(2, 600000);
    port->recordedPrompts.answerYes = false;
    const int finished = port->commandsFinished;
    {
        vx::test::CallRecorder recorder;
        assignment().ChangeAddresses();
        ASSERT_TRUE(RunUntil([&] { return cell(Serial(2), 3) == Text(ids::AddressChangeFailed); }, 60000));
        recorder.pause();
        EXPECT_TRUE(recorder.onWatchedThread().empty()) << vx::test::Describe(recorder.onWatchedThread());
        EXPECT_EQ(recorder.elsewhere("IP_NET_DVR_ModifyIPCEx"), 2u);
    }
    EXPECT_EQ(camera(1).ip, "192.168.1.4");
    ASSERT_TRUE(RunUntil([&] { return !assignment().active() && port->commandsFinished > finished; }, 60000));
}

TEST_F(AddressAssignmentLabTest, StopMidChainCancelsTheRemainingDevices)
{
    startWith(3);
    setAssign(0, "");
    assignment().ChangeAddresses();
    // The first device is changed at once, the next only after the pause.
    ASSERT_TRUE(assignment().active());
    assignment().stop();
    RunUntil([] { return false; }, 300);
    EXPECT_EQ(addressChanges(1), 1);
    EXPECT_EQ(addressChanges(2) + addressChanges(3), 0);
    EXPECT_FALSE(assignment().active());
}

} // namespace
} // namespace vx::batch

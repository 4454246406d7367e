// The maintenance commands against the in-process simulator: the ticked devices, the requests
// each camera received, the row texts, the summaries and the controls.

#include "MaintenanceLab.h"

#include "batch/BatchSummary.h"
#include "batch/TimeDocument.h"
#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

#include <QCoreApplication>

namespace vx::batch {
namespace {

using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

TEST(TimeDocumentTest, LocalTimeInTheFixedForm)
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(TimeDocument(t), "<REQUEST_PARAM\r\nTime=\"20240305 07:08:09\"\r\nTimeZone=\"4800\"\n/>");
}

TEST(BatchSummaryTest, TotalSuccessesAndFailuresInTheFixedForm)
{
    EXPECT_EQ(BatchSummaryText(ids::RebootSummary, 3, 2), QStringLiteral("重启设备完成，总共:5，成功：3 失败：2。"));
    EXPECT_EQ(BatchSummaryText(ids::TimeSyncSummary, 2, 1), QStringLiteral("同步时间完成, 总共:3，成功：2 失败：1。"));
}

TEST_F(MaintenanceLabTest, AnAddressConflictPairIsLeftOutAndTheControlsComeBackWithoutASummary)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    fleet.cameras[2].ip = fleet.cameras[1].ip; // another serial number at the same address
    startLab(fleet);
    searchAndWait();
    tick("SN0002");
    tick("SN0003");
    const int finished = port->commandsFinished;
    core->batch().RebootDevices();
    ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }));
    EXPECT_TRUE(port->commandControlsEnabled);
    EXPECT_EQ(cell("SN0002", 3), Text(ids::IpConflict));
    EXPECT_EQ(cell("SN0003", 3), Text(ids::IpConflict));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(core->batch().lockingCommands(), 0);
    for (const char* serial : {"SN0001", "SN0002", "SN0003"})
        EXPECT_EQ(camera(serial).reboots, 0) << serial;
}

TEST_F(MaintenanceLabTest, NoTickedRowAsksForASelection)
{
    startLab(NumberedLabFleet(1));
    searchAndWait();
    core->batch().RebootDevices();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), Text(ids::SelectDeviceFirst));
    QCoreApplication::processEvents();
    EXPECT_TRUE(port->commandControlsEnabled);
}

TEST_F(MaintenanceLabTest, RebootShowsNoBoxWhenAllSucceedAndTheExactSummaryAfterAFailure)
{
    camsim::FleetSpec fleet = NumberedLabFleet(4);
    for (auto& c : fleet.cameras)
        c.rebootMs = 1000;
    startLab(fleet);
    searchAndWait();

    // A device flagged for an address conflict (its row reads "IP地址冲突") is skipped, even
    // with no conflict left.
    device("SN0004")->ipConflict.store(1);
    core->table().SetCell(rowOf("SN0004"), 3, Text(ids::IpConflict));
    tickAll();
    core->batch().RebootDevices();
    ASSERT_TRUE(waitForNotification(MsgRebootFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_TRUE(messages().empty());
    for (const char* serial : {"SN0001", "SN0002", "SN0003"}) {
        EXPECT_EQ(cell(serial, 3), Text(ids::RebootSucceeded)) << serial;
        EXPECT_EQ(camera(serial).reboots, 1) << serial;
    }
    EXPECT_EQ(camera("SN0004").reboots, 0);

    // One camera goes off the network and stays away: its session is gone when the reboot is
    // asked for.
    // The SDK takes the sessions of the restarted cameras up again by itself.
    for (const char* serial : {"SN0001", "SN0002", "SN0003"}) {
        const int session = device(serial)->sessionHandle.load();
        ASSERT_TRUE(RunUntil([&] { return IP_NET_DVR_SystemControl(session, 1012, 0, "RESPONSE_PARAM") == 0; }))
            << serial;
    }
    ASSERT_TRUE(sim->setRebootMs(2, 600000000));
    ASSERT_TRUE(sim->reboot(2));
    const int handle = device("SN0003")->sessionHandle.load();
    ASSERT_TRUE(RunUntil([&] { return IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM") != 0; }));
    core->table().SetTicked(rowOf("SN0004"), false);
    port->notifications.clear();
    core->batch().RebootDevices();
    ASSERT_TRUE(waitForNotification(MsgRebootFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_EQ(cell("SN0003", 3), Text(ids::RebootFailed));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), QStringLiteral("重启设备完成，总共:3，成功：2 失败：1。"));
}

// The time synchronisation holds the controls like every other command: pressed three times it
// runs once, and a reboot pressed while it runs is ignored, so no other command overwrites its
// rows. A silent camera fails only after the whole wait.
TEST_F(MaintenanceLabTest, ASilentClockEndsAfterItsWaitsAndPressesMeanwhileAreIgnored)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    fleet.cameras[1].faults.silentCodes = {1005};
    startLab(fleet, 0.02);
    searchAndWait();
    tickAll();
    const uint32_t start = vx::platform::GetTickCount();
    EXPECT_TRUE(core->batch().SyncTime());
    EXPECT_FALSE(port->commandControlsEnabled);
    EXPECT_FALSE(core->batch().SyncTime());
    EXPECT_FALSE(core->batch().SyncTime());
    core->batch().RebootDevices();
    ASSERT_TRUE(waitForNotification(MsgTimeSyncFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_EQ(std::count(port->notifications.begin(), port->notifications.end(), MsgTimeSyncFinished), 1);
    EXPECT_EQ(std::count(port->notifications.begin(), port->notifications.end(), MsgRebootFinished), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], QStringLiteral("同步时间完成, 总共:3，成功：2 失败：1。"));
    EXPECT_EQ(cell("SN0001", 3), Text(ids::TimeSyncSucceeded));
    EXPECT_EQ(cell("SN0002", 3), Text(ids::TimeSyncFailed));
    // The silent camera failed only after the first pause, the whole answer wait and the last pause.
    EXPECT_GE(vx::platform::GetTickCount() - start, TimeSyncFirstPauseMs + TimeSyncAnswerWaitMs + TimeSyncLastPauseMs);
    // Each answering camera took one time document and set its clock; no camera restarted.
    for (const char* serial : {"SN0001", "SN0002", "SN0003"}) {
        const camsim::CameraSnapshot c = camera(serial);
        EXPECT_EQ(c.reboots, 0) << serial;
        EXPECT_EQ(std::count_if(c.documents.begin(), c.documents.end(),
                                [](const camsim::ReceivedDocument& d) { return d.code == 1005; }),
                  1)
            << serial;
        if (std::string(serial) == "SN0002")
            continue;
        const auto sent = std::find_if(c.documents.begin(), c.documents.end(),
                                       [](const camsim::ReceivedDocument& d) { return d.code == 1005; });
        EXPECT_TRUE(sent->accepted);
        EXPECT_EQ(sent->text.substr(0, 22), "<REQUEST_PARAM\r\nTime=\"");
        EXPECT_EQ(c.clock.size(), 17u) << c.clock;
    }
    // Its outcomes: the silent camera failed at the clock setting without an answer.
    ASSERT_EQ(port->commandsEnded.size(), 1u);
    EXPECT_EQ(port->commandsEnded[0].kind, vx::access::CommandKind::TimeSync);
    for (const vx::access::CommandOutcome& outcome : port->commandsEnded[0].outcomes) {
        const std::string serial = RecordText(*outcome.device, outcome.device->serialNumber);
        EXPECT_EQ(outcome.succeeded(), serial != "SN0002") << serial;
        if (serial == "SN0002") {
            EXPECT_EQ(outcome.step, steps::ClockSet);
            EXPECT_FALSE(outcome.answer.has_value());
        }
    }
}

TEST_F(MaintenanceLabTest, TimeSyncOfAnsweringCamerasShowsSuccessAndNoBox)
{
    startLab(NumberedLabFleet(3), 0.02);
    searchAndWait();
    tickAll();
    core->batch().SyncTime();
    ASSERT_TRUE(waitForNotification(MsgTimeSyncFinished));
    for (const char* serial : {"SN0001", "SN0002", "SN0003"})
        EXPECT_EQ(cell(serial, 3), Text(ids::TimeSyncSucceeded)) << serial;
    EXPECT_TRUE(messages().empty());
}

TEST_F(MaintenanceLabTest, SimpleRestoreSendsNothingToACameraWithoutASession)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    fleet.cameras[2].faults.silentLogin = true; // its login times out: no session at all
    fleet.cameras[1].faults.refuseCodes = {1096};
    startLab(fleet, 0.02);
    searchAndWait();
    tickAll();
    core->batch().SimpleRestore();
    // Marked before the command reaches the worker.
    EXPECT_EQ(device("SN0003")->restoreState.load(), WaitOutcome::NotLoggedIn);
    ASSERT_TRUE(waitForNotification(MsgRestoreFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_EQ(camera("SN0003").simpleRestores, 0);
    EXPECT_EQ(camera("SN0001").simpleRestores, 1);
    EXPECT_EQ(cell("SN0001", 3), Text(ids::RestoreSucceeded));
    EXPECT_EQ(cell("SN0002", 3), Text(ids::RestoreFailed));
    EXPECT_EQ(cell("SN0003", 3), Text(ids::RestoreFailed));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), QStringLiteral("恢复出厂设置完成, 总共:3，成功：1 失败：2。"));
}

// A refused login leaves the SDK's handle in the record but no session: the simple restore
// fails that camera before the command is posted and asks it nothing, and with no camera asked
// nothing restarts, so the command ends at once. Time runs ten times slower than the wall
// clock once the search is done: the 20 s answer wait and the 20 s restart pause alone would
// take far longer than the test waits.
TEST_F(MaintenanceLabTest, SimpleRestoreFailsACameraWhoseLoginWasRefusedAtOnce)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[1].faults.refuseLogin = true;
    startLab(fleet, 0.02);
    searchAndWait();
    ASSERT_EQ(device("SN0002")->loginState.load(), LoginState::Failed);
    ASSERT_GT(device("SN0002")->sessionHandle.load(), 0) << "the refused login's handle stays";
    ASSERT_GE(camera("SN0002").loginsRefused, 1);
    tick("SN0002");
    vx::platform::SetTimeScale(10);
    core->batch().SimpleRestore();
    EXPECT_EQ(device("SN0002")->restoreState.load(), WaitOutcome::NotLoggedIn);
    ASSERT_TRUE(waitForNotification(MsgRestoreFinished, 60000));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    vx::platform::SetTimeScale(0.02);
    EXPECT_EQ(camera("SN0002").simpleRestores, 0);
    EXPECT_EQ(cell("SN0002", 3), Text(ids::RestoreFailed));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), QStringLiteral("恢复出厂设置完成, 总共:1，成功：0 失败：1。"));
}

TEST_F(MaintenanceLabTest, FullRestoreSucceedsAtAFactoryAddressAndFailsElsewhere)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    for (auto& c : fleet.cameras)
        c.rebootMs = 2000;
    fleet.cameras[1].factoryIp = "192.168.1.77"; // comes back at an address of its own
    startLab(fleet, 0.02);
    searchAndWait();
    tickAll();
    core->batch().FullRestore();
    ASSERT_TRUE(waitForNotification(MsgRestoreFinished, 120000));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_EQ(camera("SN0001").fullRestores, 1);
    EXPECT_EQ(cell("SN0001", 3), Text(ids::RestoreSucceeded));
    EXPECT_EQ(cell("SN0001", 0), QStringLiteral("192.168.1.123"));
    EXPECT_EQ(cell("SN0002", 3), Text(ids::RestoreFailed));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), QStringLiteral("恢复出厂设置完成, 总共:2，成功：1 失败：1。"));
}

TEST_F(MaintenanceLabTest, ClosingDuringAFullRestoreIsClean)
{
    startLab(NumberedLabFleet(3), 0.05);
    searchAndWait();
    tickAll();
    core->batch().FullRestore();
    ASSERT_TRUE(RunUntil([&] { return camera("SN0001").fullRestores == 1; }));
    core->stop(); // the worker waits in the restore: the stop ends the wait and joins it
    EXPECT_TRUE(port->notifications.empty());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(i) == 0; }, 20000)) << i;
}

} // namespace
} // namespace vx::batch

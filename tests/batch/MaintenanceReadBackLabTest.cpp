// The maintenance commands' read-back against the in-process simulator: each accepted change
// is read back from the camera before it counts as a success. The clocks while the time
// synchronisation waits; the reboots and restores after the command's end, by the restart
// verifier, whose final outcomes arrive as CommandVerifiedEvent. A camera with the fault
// ignore-writes accepts every change and keeps its state: its read-back names what it kept.

#include "MaintenanceLab.h"

#include "access/ReadBack.h"
#include "access/EventMessages.h"
#include "access/ReadBackText.h"
#include "access/VersionQueue.h"
#include "batch/ClockReadBack.h"
#include "batch/TimeDocument.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "sdk/netsdk/NetSdk.h"

#include <optional>

namespace vx::batch {
namespace {

using vx::access::CommandKind;
using vx::access::CommandOutcome;
using vx::access::Verification;
using vx::test::NumberedLabFleet;
using vx::test::RunUntil;

std::string Serial(const CommandOutcome& outcome) { return RecordText(*outcome.device, outcome.device->serialNumber); }

class MaintenanceReadBackLabTest : public MaintenanceLabTest {
protected:
    size_t index(const std::string& serial) const { return static_cast<size_t>(sim->findCamera(serial)); }
    int session(const std::string& serial) const { return device(serial)->sessionHandle.load(); }

    // The overlay with `hexTitle`, sent on the camera's own session as the overlay setting does.
    void setTitle(const std::string& serial, const char* hexTitle, const std::string& title)
    {
        const std::string overlay = std::string("<Overlay Enable=\"1\" Transparency=\"0\"><TimeOverlay PosX=\"0\" "
                                                "PosY=\"0\" Format=\"yyyy-mm-dd hh:mm:ss\" WeekDisplayEn=\"0\" />"
                                                "<TitleOverlay PosX=\"0\" PosY=\"1\" Title=\"") +
                                    hexTitle + "\" /></Overlay>";
        ASSERT_EQ(IP_NET_DVR_SetDVRConfig(session(serial), 525, 0, overlay.c_str(), static_cast<int>(overlay.size()) + 1), 0);
        ASSERT_TRUE(RunUntil([&] { return camera(serial).state.title == title; })) << serial;
    }
    void setClock(const std::string& serial, const std::tm& time)
    {
        ASSERT_EQ(IP_NET_DVR_SystemControl(session(serial), CommandClockSet, 0, TimeDocument(time).c_str()), 0);
        ASSERT_TRUE(RunUntil([&] { return camera(serial).clock.substr(0, 4) == std::to_string(time.tm_year + 1900); }))
            << serial;
    }
    void ignoreWrites(const std::string& serial)
    {
        camsim::Faults faults = camera(serial).state.faults;
        faults.ignoreWrites = true;
        ASSERT_TRUE(sim->setFaults(index(serial), faults));
    }
    // SN0001, the only camera, rebooted and taken off the network: its verification waits.
    void rebootOneThatStaysAway()
    {
        camsim::FleetSpec fleet = NumberedLabFleet(1);
        fleet.cameras[0].rebootMs = 30000;
        startLab(fleet, 0.02);
        searchAndWait();
        tickAll();
        core->batch().RebootDevices();
        ASSERT_TRUE(RunUntil([&] { return camera("SN0001").reboots == 1; }));
        ASSERT_TRUE(sim->setOnline(index("SN0001"), false));
        ASSERT_TRUE(waitForNotification(MsgRebootFinished));
    }
    // The camera's outcome in the latest command's end.
    CommandOutcome ended(const std::string& serial) const
    {
        for (const CommandOutcome& outcome : port->commandsEnded.back().outcomes)
            if (Serial(outcome) == serial)
                return outcome;
        ADD_FAILURE() << serial << " has no outcome";
        return {};
    }
    std::optional<CommandOutcome> verified(const std::string& serial) const
    {
        for (const auto& v : port->verifications)
            if (Serial(v.outcome) == serial)
                return v.outcome;
        return std::nullopt;
    }
    bool waitForVerifications(size_t count, int wallMs = 60000)
    {
        return RunUntil([&] { return port->verifications.size() >= count; }, wallMs);
    }
    // Whether the camera received a read of `readCode` after the first document of `code`.
    bool readAfter(const std::string& serial, int code, int readCode)
    {
        const camsim::CameraSnapshot c = camera(serial);
        const auto sent = std::find_if(c.documents.begin(), c.documents.end(),
                                       [&](const camsim::ReceivedDocument& d) { return d.code == code; });
        return sent != c.documents.end() &&
               std::any_of(sent + 1, c.documents.end(), [&](const camsim::ReceivedDocument& d) {
                   return d.code == readCode && d.call == vx::netsdk::wire::CallKind::GetConfig;
               });
    }
    bool readFactoryDefaults(const std::string& serial)
    {
        const camsim::CameraSnapshot c = camera(serial);
        return std::any_of(c.documents.begin(), c.documents.end(), [](const camsim::ReceivedDocument& d) {
            return d.code == vx::access::ReadFactoryDefaults && d.accepted;
        });
    }
};

std::tm NewYear2001()
{
    std::tm t{};
    t.tm_year = 2001 - 1900;
    t.tm_mday = 1;
    return t;
}

// SN0002 holds a clock of 2001 and ignores the one it is sent: its read-back differs at "Time"
// and it counts as a failure; the others show the PC's time, read back and verified.
TEST_F(MaintenanceReadBackLabTest, TimeSyncReadsEveryClockBackAndNamesTheTimeOfACameraThatKeptItsOwn)
{
    startLab(NumberedLabFleet(3), 0.02);
    searchAndWait();
    setClock("SN0002", NewYear2001());
    ignoreWrites("SN0002");
    tickAll();
    const int64_t before = CivilSeconds(LocalTimeNow());
    const uint32_t startTick = vx::platform::GetTickCount();
    ASSERT_TRUE(core->batch().SyncTime());
    ASSERT_TRUE(waitForNotification(MsgTimeSyncFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    // The cameras' clocks run on nominal time: at most the nominal time since the start ahead.
    const int64_t latest = CivilSeconds(LocalTimeNow()) + (vx::platform::GetTickCount() - startTick) / 1000;

    for (const char* serial : {"SN0001", "SN0003"}) {
        const CommandOutcome outcome = ended(serial);
        EXPECT_TRUE(outcome.succeeded()) << serial;
        EXPECT_EQ(outcome.verification, Verification::Verified) << serial;
        EXPECT_EQ(cell(serial, vx::access::StatusColumn), Text(ids::TimeSyncSucceeded)) << serial;
        const std::optional<int64_t> clock = ParseClockText(camera(serial).clock);
        ASSERT_TRUE(clock.has_value()) << camera(serial).clock;
        EXPECT_GE(*clock, before - 1) << serial;
        EXPECT_LE(*clock, latest + ClockToleranceSeconds) << serial;
        EXPECT_TRUE(readAfter(serial, CommandClockSet, vx::access::ReadDeviceInfo)) << serial;
    }
    const CommandOutcome kept = ended("SN0002");
    EXPECT_FALSE(kept.succeeded());
    EXPECT_EQ(kept.step, vx::access::steps::Verify);
    EXPECT_EQ(kept.verification, Verification::Differs);
    EXPECT_EQ(kept.differing, "Time");
    EXPECT_EQ(cell("SN0002", vx::access::StatusColumn), vx::access::ReadBackFailureText("Time"));
    EXPECT_EQ(camera("SN0002").clock.substr(0, 4), "2001");
    EXPECT_TRUE(readAfter("SN0002", CommandClockSet, vx::access::ReadDeviceInfo));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), QStringLiteral("同步时间完成, 总共:3，成功：2 失败：1。"));
    EXPECT_TRUE(port->verifications.empty()) << "the time synchronisation decides while it runs";
}

// Off, the commands run as they always have: no reads, plain successes, nothing left pending,
// even for a camera that kept its clock or is still away.
TEST_F(MaintenanceReadBackLabTest, WithReadBackOffNothingIsReadAndNothingIsLeftPending)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[1].rebootMs = 30000;
    startLab(fleet, 0.02);
    searchAndWait();
    core->access().setReadBack(false);
    setClock("SN0001", NewYear2001());
    ignoreWrites("SN0001");
    tick("SN0001");
    ASSERT_TRUE(core->batch().SyncTime());
    ASSERT_TRUE(waitForNotification(MsgTimeSyncFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_EQ(cell("SN0001", vx::access::StatusColumn), Text(ids::TimeSyncSucceeded));
    EXPECT_TRUE(ended("SN0001").succeeded());
    EXPECT_EQ(ended("SN0001").verification, Verification::NotRead);
    EXPECT_FALSE(readAfter("SN0001", CommandClockSet, vx::access::ReadDeviceInfo));

    core->table().SetTicked(rowOf("SN0001"), false);
    tick("SN0002");
    core->batch().RebootDevices();
    ASSERT_TRUE(waitForNotification(MsgRebootFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_EQ(camera("SN0002").reboots, 1);
    EXPECT_FALSE(camera("SN0002").online) << "still restarting: a watch would still be waiting";
    EXPECT_TRUE(ended("SN0002").succeeded());
    EXPECT_EQ(ended("SN0002").verification, Verification::NotRead);
    EXPECT_EQ(core->batch().pendingVerifications(), 0u);
    EXPECT_TRUE(port->verifications.empty());
}

// The reboot ends as it always has, every camera pending; the verifier then proves the two that
// came back and fails, unanswered, the one that stayed away after its restart. A time
// synchronisation started meanwhile runs to its end while that verification still waits.
TEST_F(MaintenanceReadBackLabTest, RebootIsVerifiedWhenTheCameraCameBackAndUnansweredWhenItNeverDid)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    fleet.cameras[0].rebootMs = 1000;
    fleet.cameras[1].rebootMs = 1000;
    fleet.cameras[2].rebootMs = 30000;
    startLab(fleet, 0.02);
    searchAndWait();
    tickAll();
    core->batch().RebootDevices();
    ASSERT_TRUE(RunUntil([&] { return camera("SN0003").reboots == 1; }));
    ASSERT_TRUE(sim->setOnline(index("SN0003"), false));
    ASSERT_TRUE(waitForNotification(MsgRebootFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(port->commandsEnded.size(), 1u);
    for (const char* serial : {"SN0001", "SN0002", "SN0003"}) {
        EXPECT_TRUE(ended(serial).succeeded()) << serial;
        EXPECT_TRUE(ended(serial).pending()) << serial;
        EXPECT_EQ(cell(serial, vx::access::StatusColumn), Text(ids::RebootSucceeded)) << serial;
    }

    ASSERT_TRUE(waitForVerifications(2));
    for (const char* serial : {"SN0001", "SN0002"}) {
        const std::optional<CommandOutcome> outcome = verified(serial);
        ASSERT_TRUE(outcome.has_value()) << serial;
        EXPECT_TRUE(outcome->succeeded()) << serial;
        EXPECT_EQ(outcome->verification, Verification::Verified) << serial;
        EXPECT_EQ(camera(serial).reboots, 1) << serial;
        EXPECT_TRUE(camera(serial).online) << serial;
        EXPECT_EQ(cell(serial, vx::access::StatusColumn), Text(ids::RebootSucceeded)) << serial;
    }
    EXPECT_EQ(port->verifications.front().kind, CommandKind::Reboot);
    EXPECT_FALSE(verified("SN0003").has_value());

    // Another command while SN0003's verification still waits.
    core->table().SetTicked(rowOf("SN0003"), false);
    ASSERT_TRUE(core->batch().SyncTime());
    ASSERT_TRUE(waitForNotification(MsgTimeSyncFinished));
    EXPECT_EQ(port->verifications.size(), 2u) << "the time synchronisation waited for the verifier";
    EXPECT_EQ(core->batch().pendingVerifications(), 1u);
    EXPECT_EQ(ended("SN0001").verification, Verification::Verified);

    ASSERT_TRUE(waitForVerifications(3));
    const std::optional<CommandOutcome> away = verified("SN0003");
    ASSERT_TRUE(away.has_value());
    EXPECT_FALSE(away->succeeded());
    EXPECT_EQ(away->step, vx::access::steps::Verify);
    EXPECT_EQ(away->verification, Verification::Unanswered);
    EXPECT_TRUE(away->differing.empty());
    EXPECT_TRUE(RunUntil([&] {
        return cell("SN0003", vx::access::StatusColumn) == vx::access::ReadBackFailureText("");
    }));
    EXPECT_EQ(camera("SN0003").reboots, 1);
    EXPECT_EQ(core->batch().pendingVerifications(), 0u);
}

// A version of the search answered only after the reboot's text was shown writes its own column
// and leaves the row's text to the verdict: the camera that stays away still shows the
// read-back failure, not the reboot's success.
TEST_F(MaintenanceReadBackLabTest, AVersionAnsweredLateLeavesTheRowsTextToTheVerdict)
{
    ASSERT_NO_FATAL_FAILURE(rebootOneThatStaysAway());
    ASSERT_EQ(cell("SN0001", vx::access::StatusColumn), Text(ids::RebootSucceeded));

    auto late = std::make_shared<vx::access::VersionRequest>();
    late->device = device("SN0001");
    late->kind = vx::access::VersionKind::AfterSearch;
    vx::platform::CopyToField(late->version, "V7.7.7");
    late->state.store(vx::access::VersionRequest::Answered);
    ASSERT_TRUE(core->access().postToEventThread(vx::access::MsgVersionDone, late));
    ASSERT_TRUE(RunUntil([&] { return cell("SN0001", vx::access::CurrentVersionColumn) == "V7.7.7"; }));
    EXPECT_EQ(cell("SN0001", vx::access::StatusColumn), Text(ids::RebootSucceeded));

    ASSERT_TRUE(waitForVerifications(1));
    EXPECT_EQ(verified("SN0001")->verification, Verification::Unanswered);
    EXPECT_TRUE(RunUntil([&] {
        return cell("SN0001", vx::access::StatusColumn) == vx::access::ReadBackFailureText("");
    })) << cell("SN0001", vx::access::StatusColumn).toStdString();
}

TEST_F(MaintenanceReadBackLabTest, ClosingEndsAVerificationThatStillWaits)
{
    ASSERT_NO_FATAL_FAILURE(rebootOneThatStaysAway());
    ASSERT_EQ(core->batch().pendingVerifications(), 1u);
    core->stop(); // the verifier's thread ends its wait and is joined
    EXPECT_EQ(core->batch().pendingVerifications(), 0u);
    RunUntil([] { return false; }, 50); // whatever was posted arrives
    EXPECT_TRUE(port->verifications.empty());
}

// Every camera had a title of its own. SN0002 ignores the restore: its title is not the
// factory's, and its read-back names it. The others read back as their factory defaults say,
// through a login with the factory password.
TEST_F(MaintenanceReadBackLabTest, SimpleRestoreIsVerifiedAgainstTheFactoryDefaultsAndNamesTheTitleKept)
{
    startLab(NumberedLabFleet(3), 0.02);
    searchAndWait();
    for (const char* serial : {"SN0001", "SN0002", "SN0003"})
        setTitle(serial, "476174655e41", "Gate^A");
    ignoreWrites("SN0002");
    std::map<std::string, int> logins;
    for (const char* serial : {"SN0001", "SN0002", "SN0003"})
        logins[serial] = camera(serial).loginsAccepted;
    tickAll();
    core->batch().SimpleRestore();
    ASSERT_TRUE(waitForNotification(MsgRestoreFinished));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_TRUE(messages().empty());
    for (const char* serial : {"SN0001", "SN0002", "SN0003"})
        EXPECT_TRUE(ended(serial).pending()) << serial;

    ASSERT_TRUE(waitForVerifications(3));
    for (const auto& v : port->verifications)
        EXPECT_EQ(v.kind, CommandKind::SimpleRestore);
    for (const char* serial : {"SN0001", "SN0003"}) {
        const std::optional<CommandOutcome> outcome = verified(serial);
        ASSERT_TRUE(outcome.has_value()) << serial;
        EXPECT_EQ(outcome->verification, Verification::Verified) << serial;
        const camsim::CameraSnapshot c = camera(serial);
        EXPECT_EQ(c.simpleRestores, 1) << serial;
        EXPECT_EQ(c.state.title, std::string("Cam") + serial[5]) << serial;
        EXPECT_GT(c.loginsAccepted, logins[serial]) << "no login with the factory password";
        EXPECT_TRUE(readFactoryDefaults(serial)) << serial;
        EXPECT_EQ(cell(serial, vx::access::StatusColumn), Text(ids::RestoreSucceeded)) << serial;
    }
    const std::optional<CommandOutcome> kept = verified("SN0002");
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->succeeded());
    EXPECT_EQ(kept->step, vx::access::steps::Verify);
    EXPECT_EQ(kept->verification, Verification::Differs);
    EXPECT_EQ(kept->differing, "Title");
    EXPECT_EQ(camera("SN0002").simpleRestores, 0);
    EXPECT_EQ(camera("SN0002").state.title, "Gate^A");
    EXPECT_TRUE(RunUntil([&] {
        return cell("SN0002", vx::access::StatusColumn) == vx::access::ReadBackFailureText("Title");
    }));
    EXPECT_EQ(core->batch().pendingVerifications(), 0u);
}

// The camera back at its factory address is verified there; the one the restore search found
// elsewhere failed in the command and is not verified at all.
TEST_F(MaintenanceReadBackLabTest, FullRestoreIsVerifiedAtTheFactoryAddress)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    for (auto& c : fleet.cameras)
        c.rebootMs = 2000;
    fleet.cameras[1].factoryIp = "192.168.1.77";
    startLab(fleet, 0.02);
    searchAndWait();
    setTitle("SN0001", "476174655e41", "Gate^A");
    tickAll();
    core->batch().FullRestore();
    ASSERT_TRUE(waitForNotification(MsgRestoreFinished, 120000));
    ASSERT_TRUE(RunUntil([&] { return port->commandControlsEnabled; }));
    EXPECT_TRUE(ended("SN0001").pending());
    EXPECT_FALSE(ended("SN0002").succeeded());
    EXPECT_EQ(ended("SN0002").verification, Verification::NotRead);

    ASSERT_TRUE(waitForVerifications(1));
    const std::optional<CommandOutcome> outcome = verified("SN0001");
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(port->verifications.front().kind, CommandKind::FullRestore);
    EXPECT_EQ(outcome->verification, Verification::Verified);
    const camsim::CameraSnapshot c = camera("SN0001");
    EXPECT_EQ(c.state.ip, "192.168.1.123");
    EXPECT_EQ(c.state.title, "Cam1");
    EXPECT_TRUE(readFactoryDefaults("SN0001"));
    EXPECT_EQ(cell("SN0001", vx::access::StatusColumn), Text(ids::RestoreSucceeded));
    EXPECT_EQ(core->batch().pendingVerifications(), 0u);
    EXPECT_EQ(port->verifications.size(), 1u);
}

} // namespace
} // namespace vx::batch

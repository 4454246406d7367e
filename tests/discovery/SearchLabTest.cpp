// The search and the logins after it, end to end against the in-process simulator.

#include "access/BatchLogin.h"
#include "access/AccessHandlers.h"
#include "access/DeviceAccess.h"
#include "device/DeviceRecord.h"
#include "platform/Clock.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"

#include <QCoreApplication>

namespace vx::discovery::test {
using namespace vx::test;
namespace {

// Looks up a resource string by its ID, so the expected texts follow the string tables.
QString Text(uint32_t id) { return vx::res::LoadText(id); }

class SearchLabTest : public CoreLab {};

// One row the default fleet should produce; `allNetwork` and `status` are string IDs.
struct ExpectedRow {
    const char* serial;
    const char* address;
    const char* cloudId;
    uint32_t allNetwork;
    const char* version; // empty: the camera is not logged in
    const char* title;
    uint32_t status;
};

TEST_F(SearchLabTest, DefaultFleetGivesItsRowsInOrderWithEveryCell)
{
    startLab(camsim::DefaultFleet());
    searchAndWait();
    waitForReads();

    const ExpectedRow expected[] = {
        {"VX2401000001", "192.168.1.10", "VXC10001", ids::AllNetworkEnabled, "V5.6.2.20240110", "大门入口", ids::LoginSucceeded},
        {"VX2401000002", "192.168.1.11", "VXC10002", ids::AllNetworkDisabled, "V5.6.2.20240110", "仓库一号", ids::LoginSucceeded},
        {"VX2401000003", "192.168.1.12", "VXC10003", ids::AllNetworkUnsupported, "V3.1.8.20231205", "停车场", ids::LoginSucceeded},
        {"VX2401000004", "192.168.1.13", "ABCD1234", ids::AllNetworkUnsupported, "V3.1.8.20231205", "后门", ids::LoginSucceeded},
        {"VX2401000005", "192.168.1.20", "VXC10005", ids::AllNetworkDisabled, "", "", ids::IpConflict},
        {"VX2401000006", "192.168.1.20", "VXC10006", ids::AllNetworkDisabled, "", "", ids::IpConflict},
        {"VX2401000009", "192.168.1.40", "VXC10009", ids::AllNetworkEnabled, "V3.1.8.20231205", "收银台", ids::LoginSucceeded},
    };
    vx::discovery::DeviceTable& table = core->table();
    ASSERT_EQ(table.RowCount(), 14); // sixteen devices less the recorder and the decoder
    EXPECT_EQ(port->totalCount, 14);
    // The search ends with the "finished, total" status.
    EXPECT_EQ(port->searchStatus, Text(ids::SearchFinishedTotal));
    EXPECT_EQ(rowOf("VX2401000007"), -1);
    EXPECT_EQ(rowOf("VX2401000008"), -1);

    for (const ExpectedRow& e : expected) {
        SCOPED_TRACE(e.serial);
        const int row = rowOf(e.serial);
        ASSERT_GE(row, 0);
        EXPECT_EQ(table.GetCellText(row, 0), QString::fromUtf8(e.address));
        EXPECT_EQ(table.GetCellLinkText(row, 0), QStringLiteral("http://") + QString::fromUtf8(e.address));
        EXPECT_EQ(table.GetCellText(row, 1), QString::fromUtf8(e.cloudId));
        EXPECT_EQ(table.GetCellText(row, 2), Text(e.allNetwork));
        EXPECT_EQ(table.GetCellText(row, 3), Text(e.status));
        EXPECT_EQ(table.GetCellText(row, 4), QString::fromUtf8(e.version));
        EXPECT_EQ(table.GetCellText(row, 6), QString::fromUtf8(e.title));
        EXPECT_EQ(table.GetCellText(row, 9), QStringLiteral("IPC"));
        EXPECT_TRUE(table.GetCellLinkText(row, 3).isEmpty());
    }
    // Rows keep the order in which the results were read (the fleet order here).
    for (int row = 1; row < table.RowCount(); ++row)
        EXPECT_LT(table.GetCellText(row - 1, 8), table.GetCellText(row, 8));

    // The conflict pair is flagged on both sides and never logged in.
    for (const char* serial : {"VX2401000005", "VX2401000006"}) {
        // Both conflicting cameras stay logged out: no session handle, no login the simulator
        // accepted, and neither is on the working list.
        DevicePtr d = device(serial);
        EXPECT_EQ(d->ipConflict.load(), 1);
        EXPECT_EQ(d->loginState.load(), LoginState::None);
        EXPECT_EQ(d->sessionHandle.load(), 0);
        camsim::CameraSnapshot snapshot;
        ASSERT_TRUE(sim->snapshot(static_cast<size_t>(sim->findCamera(serial)), snapshot));
        EXPECT_EQ(snapshot.loginsAccepted, 0);
        EXPECT_FALSE(core->access().working().contains(d));
    }
    // The camera without a cloud ID got one from its reply, and keeps it in the record.
    EXPECT_EQ(RecordText(*device("VX2401000004"), device("VX2401000004")->cloudId), "ABCD1234");
    // The version read after login is stored in the record as well as shown in its cell.
    EXPECT_EQ(RecordText(*device("VX2401000001"), device("VX2401000001")->currentVersion), "V5.6.2.20240110");
}

TEST_F(SearchLabTest, CameraSeenThroughTwoAdaptersIsOneRowWithTheFirstAddressRead)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    // Camera 2 answers on both adapters but still becomes a single row.
    fleet.cameras[1].adapters = {"eth0", "eth1"};
    // The same serial once more behind the second adapter, with another address.
    camsim::CameraSpec twin = NumberedLabCamera(3);
    twin.mac = "00:1A:2B:FF:00:03";
    twin.ip = "10.0.0.13";
    twin.adapters = {"eth1"};
    fleet.cameras.push_back(twin);
    startLab(fleet);
    searchAndWait();

    EXPECT_EQ(port->adapterChoices.size(), 3); // "所有网卡" and the two adapters
    ASSERT_EQ(core->table().RowCount(), 3);
    EXPECT_EQ(cell("SN0002", 0), QStringLiteral("192.168.1.12"));
    // The first adapter is searched first, so the first result of SN0003 is its own address.
    EXPECT_EQ(cell("SN0003", 0), QStringLiteral("192.168.1.13"));
    // The MAC address comes from the eth0 reply too, not from the twin's 00:1A:2B:FF:00:03.
    EXPECT_EQ(cell("SN0003", 7), QStringLiteral("00:1A:2B:00:00:03"));
}

TEST_F(SearchLabTest, RefusedAndSilentLoginsEndAsFailures)
{
    camsim::FleetSpec fleet = NumberedLabFleet(3);
    fleet.cameras[0].faults.refuseLogin = true;
    fleet.cameras[1].faults.silentLogin = true;
    startLab(fleet);
    // The start time is taken before the search, so `elapsed` covers the search, the logins and
    // the reads.
    const uint32_t start = vx::platform::GetTickCount();
    searchAndWait();
    waitForReads();
    const uint32_t elapsed = vx::platform::GetTickCount() - start;

    EXPECT_EQ(cell("SN0001", 3), Text(ids::LoginFailed));
    EXPECT_EQ(device("SN0001")->loginState.load(), LoginState::Failed);
    EXPECT_EQ(cell("SN0002", 3), Text(ids::LoginFailed));
    EXPECT_EQ(device("SN0002")->loginState.load(), LoginState::Failed);
    // The silent camera's request only ended after its 8000 ms timeout.
    EXPECT_GE(elapsed, 6000u + 8000u);
    // The third camera is not affected by the other two failing.
    EXPECT_EQ(cell("SN0003", 3), Text(ids::LoginSucceeded));
    EXPECT_EQ(cell("SN0003", 4), QStringLiteral("V1.0.3"));
    EXPECT_EQ(cell("SN0003", 6), QStringLiteral("Cam3"));
    EXPECT_TRUE(cell("SN0001", 4).isEmpty());
}

TEST_F(SearchLabTest, RestartingDeviceWaitsFifteenSecondsAndCountsTheSecondsSinceItsAttempt)
{
    startLab(NumberedLabFleet(1));
    searchAndWait();
    DevicePtr d = device("SN0001");
    ASSERT_NE(d, nullptr);
    core->access().Logout(d);
    const int camera = sim->findCamera("SN0001");
    camsim::CameraSnapshot before;
    ASSERT_TRUE(sim->snapshot(static_cast<size_t>(camera), before));

    std::vector<QString> statusTexts;
    // The handler records each status-column text and still passes the update to the core, so the
    // table keeps working as usual.
    port->rowUpdateHandler = [&](const vx::access::RowUpdate& update) {
        if (update.column() == 3)
            statusTexts.push_back(update.text());
        core->discovery().ApplyRowUpdate(update);
    };
    // Marking the record as restarting after an upgrade is what makes the queued login wait.
    d->stage.store(DeviceStage::UpgradeRestarting);
    const uint32_t queued = vx::platform::GetTickCount();
    ASSERT_EQ(core->access().QueueLogin(d), 0);
    uint32_t firstLogin = 0;
    // `firstLogin` is set when the simulator's accepted-login count first rises above the snapshot
    // taken before queueing.
    ASSERT_TRUE(RunUntil([&] {
        camsim::CameraSnapshot now;
        sim->snapshot(static_cast<size_t>(camera), now);
        if (now.loginsAccepted > before.loginsAccepted && firstLogin == 0)
            firstLogin = vx::platform::GetTickCount();
        return firstLogin != 0 && d->loginState == LoginState::LoggedIn;
    }));
    // At least 15000 ms pass between queueing and the camera's first accepted login.
    EXPECT_GE(firstLogin - queued, 15000u);
    RunUntil([&] { return !statusTexts.empty(); }, 2000);
    ASSERT_FALSE(statusTexts.empty());
    // The status reads the rebooting text, a space, a number of seconds and then "(s)".
    const QString prefix = Text(ids::RebootingTryLogin) + QLatin1Char(' ');
    const QString& shown = statusTexts.front();
    ASSERT_TRUE(shown.startsWith(prefix)) << shown.toStdString();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("(s)"))) << shown.toStdString();
    bool number = false;
    // The number lies between the prefix and the three-character "(s)" suffix.
    shown.mid(prefix.size(), shown.size() - prefix.size() - 3).toInt(&number);
    EXPECT_TRUE(number) << shown.toStdString();
    // The login queue is empty once the device is logged in.
    EXPECT_EQ(core->access().logins().pendingCount(), 0u);
}

TEST_F(SearchLabTest, ClearTableLogsOutEverySessionAndDropsPendingRowUpdates)
{
    startLab(NumberedLabFleet(4));
    searchAndWait();
    waitForReads();
    for (size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(RunUntil([&] { return sim->sessionCount(i) == 1; })) << i;

    // Updates still waiting in the queue refer to records that ClearTable lets go: they are
    // dropped. (An update a callback posts after the clear, for a record no row holds any more,
    // may still pass through and change nothing.)
    bool pendingApplied = false;
    recordStatusTexts([&](const std::string&, const QString& text) {
        pendingApplied = pendingApplied || text == QStringLiteral("pending");
    });
    DevicePtr first = core->table().RowDevice(0);
    // The update is posted but not yet processed when ClearTable runs.
    core->access().rows().reportStatus(first, QStringLiteral("pending"));
    core->discovery().ClearTable();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pendingApplied);
    EXPECT_EQ(core->table().RowCount(), 0);
    // The total and ticked counters shown in the window both drop back to zero.
    EXPECT_EQ(port->totalCount, 0);
    EXPECT_EQ(port->tickedCount, 0);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(i) == 0; })) << i;
}

TEST_F(SearchLabTest, SearchButtonStartsOverOnTheChosenAdapter)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[1].adapters = {"eth1"};
    // Camera 2 is only reachable behind eth1, at 10.0.0.12.
    fleet.cameras[1].ip = "10.0.0.12";
    startLab(fleet);
    searchAndWait();
    ASSERT_EQ(core->table().RowCount(), 2);

    // Choice 0 is "all adapters", so choice 2 is the second adapter.
    port->selectedAdapter = 2; // "[ 10.0.0.3 ] [ Lab adapter 1 ]"
    const int finished = port->commandsFinished;
    core->discovery().StartDeviceSearch();
    EXPECT_EQ(core->table().RowCount(), 0); // cleared before the new search
    EXPECT_FALSE(port->searchButtonEnabled);
    EXPECT_EQ(core->discovery().search().state().searchAddress, "10.0.0.3");
    // The search counts as finished once the port's finished-command counter goes up.
    ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }));
    // Only the eth1 camera answers on the chosen adapter.
    ASSERT_EQ(core->table().RowCount(), 1);
    EXPECT_EQ(cell("SN0002", 0), QStringLiteral("10.0.0.12"));
}

// The search leaves recorders and decoders out of the rows, not out of the addresses in use;
// a new device search forgets what the earlier one saw.
TEST_F(SearchLabTest, EveryAnswersAddressIsSeenRecordersAndDecodersIncluded)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    const struct {
        const char* serial;
        const char* type;
        const char* address;
    } others[] = {{"NVR1", "NVR", "192.168.1.4"}, {"DEC1", "DEC", "192.168.1.5"}, {"MDEC1", "MDEC", "192.168.1.6"},
                  {"DVS1", "DVS", "192.168.1.7"}};
    for (const auto& other : others) {
        // Each extra device starts from the next numbered camera and then has its serial, type and
        // address overridden.
        camsim::CameraSpec device = NumberedLabCamera(static_cast<int>(fleet.cameras.size()) + 1);
        device.serial = other.serial;
        device.type = other.type;
        device.ip = other.address;
        fleet.cameras.push_back(device);
    }
    startLab(fleet);
    searchAndWait();
    ASSERT_EQ(core->table().RowCount(), 2);
    // This is a reference to the live set, so after the new search below it shows the fresh
    // results.
    const SeenAddresses& seen = core->discovery().seenAddresses();
    for (const char* address : {"192.168.1.11", "192.168.1.12"})
        EXPECT_TRUE(seen.contains(address)) << address;
    for (const auto& other : others) {
        EXPECT_EQ(rowOf(other.serial), -1) << other.serial;
        EXPECT_TRUE(seen.contains(other.address)) << other.serial;
    }
    // No device has this address, so it is never seen.
    EXPECT_FALSE(seen.contains("192.168.1.8"));

    // The recorder leaves the network: the next search no longer has its address.
    ASSERT_TRUE(sim->setOnline(static_cast<size_t>(sim->findCamera("NVR1")), false));
    const int finished = port->commandsFinished;
    core->discovery().StartDeviceSearch();
    ASSERT_TRUE(RunUntil([&] { return port->commandsFinished > finished; }));
    // The recorder that went offline drops out of the set, while the decoder and the cameras stay
    // in it.
    EXPECT_FALSE(seen.contains("192.168.1.4"));
    EXPECT_TRUE(seen.contains("192.168.1.5"));
    EXPECT_TRUE(seen.contains("192.168.1.11"));
}

TEST_F(SearchLabTest, EmptyLabFinishesWithNoRows)
{
    // With no cameras the search still finishes normally, with no rows and the "finished, total"
    // status.
    startLab(NumberedLabFleet(0));
    searchAndWait();
    EXPECT_EQ(core->table().RowCount(), 0);
    EXPECT_EQ(port->totalCount, 0);
    EXPECT_EQ(port->searchStatus, Text(ids::SearchFinishedTotal));
}

TEST_F(SearchLabTest, UnansweredVersionShowsItsFailureAfterEightySeconds)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[0].faults.silentCodes = {1012};
    // At time scale 0.02 an 80 s wait takes 1.6 s of wall time, well inside the 20000 ms the test
    // allows.
    startLab(fleet, 0.02);
    searchAndWait();
    ASSERT_TRUE(RunUntil([&] { return cell("SN0001", 3) == Text(ids::VersionReadFailed); }, 20000))
        << cell("SN0001", 3).toStdString();
    EXPECT_TRUE(cell("SN0001", 4).isEmpty());
    EXPECT_EQ(cell("SN0001", 6), QStringLiteral("Cam1")); // the other reads are unaffected
    EXPECT_EQ(cell("SN0002", 4), QStringLiteral("V1.0.2"));
    // The failed request has left the version queue.
    EXPECT_EQ(core->access().versionQueue().size(), 0u);
}

TEST_F(SearchLabTest, ADirectLoginSettlesWithItsOwnOutcome)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[1].faults.refuseLogin = true;
    startLab(fleet);
    searchAndWait();
    vx::access::LoginService& logins = core->access().logins();
    DevicePtr good = device("SN0001");
    DevicePtr refused = device("SN0002");
    // Logging out first clears the session handle, so the direct login starts without a session.
    core->access().Logout(good);
    EXPECT_EQ(good->sessionHandle.load(), 0);
    const vx::access::LoginRequestPtr accepted = logins.login(good, vx::access::LoginKind::Direct, 1500);
    ASSERT_TRUE(accepted);
    // The request counts as settled once its outcome is known; the test waits for that on the
    // event loop.
    ASSERT_TRUE(RunUntil([&] { return accepted->settled.load(); }));
    EXPECT_EQ(accepted->outcome.load(), vx::access::LoginRequest::LoggedIn);
    EXPECT_GT(good->sessionHandle.load(), 0);
    EXPECT_EQ(good->loginState.load(), LoginState::LoggedIn);

    core->access().Logout(refused);
    const vx::access::LoginRequestPtr denied = logins.login(refused, vx::access::LoginKind::Direct, 1500);
    ASSERT_TRUE(RunUntil([&] { return denied->settled.load(); }));
    EXPECT_EQ(denied->outcome.load(), vx::access::LoginRequest::Failed);
    EXPECT_EQ(denied->event.load(), vx::access::EventLoginDenied);
    // After the denied login the record keeps no handle and the simulator's session count for that
    // camera falls to zero.
    EXPECT_EQ(refused->sessionHandle.load(), 0) << "a direct login's failed session is not kept";
    EXPECT_EQ(refused->loginState.load(), LoginState::Failed);
    EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(1) == 0; }));
    // A null device gives no request and leaves nothing pending, and logging out a null device
    // returns -1.
    EXPECT_FALSE(logins.login(nullptr, vx::access::LoginKind::Direct, 1500));
    EXPECT_EQ(logins.pendingCount(), 0u);
    EXPECT_EQ(core->access().Logout(nullptr), -1);
}

} // namespace
} // namespace vx::discovery::test

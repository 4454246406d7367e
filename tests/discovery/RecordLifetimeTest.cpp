// A record lets go of nothing under a thread: ClearTable (a new search, closing) while a
// version request waits or while the event thread works on a record leaves the record alive
// for as long as that work holds it, and frees it afterwards. Run under the address sanitizer,
// a record freed too early is a use after free here.

#include "access/EventMessages.h"
#include "platform/AutoResetEvent.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "support/CoreLab.h"

#include <QCoreApplication>

#include <chrono>

namespace vx::discovery::test {
using namespace vx::test;
namespace {

class RecordLifetimeTest : public CoreLab {};

TEST_F(RecordLifetimeTest, ClearTableWhileAVersionRequestWaits)
{
    camsim::FleetSpec fleet = NumberedLabFleet(2);
    fleet.cameras[0].faults.silentCodes = {1012};
    startLab(fleet, 0.02);
    searchAndWait();
    ASSERT_TRUE(RunUntil([&] { return core->access().versionQueue().size() == 1; }));
    // The watcher took the request for its pass just before the table is cleared.
    vx::access::VersionRequestPtr taken = core->access().versionQueue().snapshot().front();
    const std::weak_ptr<DeviceRecord> record = taken->device;

    core->discovery().ClearTable();
    EXPECT_EQ(core->access().versionQueue().size(), 0u);
    ASSERT_FALSE(record.expired());
    EXPECT_EQ(RecordText(*taken->device, taken->device->serialNumber), "SN0001");
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(i) == 0; })) << i;

    // Its time-out reaches the event thread after the clear: the handler writes the record
    // that only the message still holds, and its row update finds no row.
    ASSERT_TRUE(core->access().postToEventThread(vx::access::MsgVersionDone, taken));
    taken.reset();
    ASSERT_TRUE(RunUntil([&] { return record.expired(); }, 10000)) << "the record was never freed";
    QCoreApplication::processEvents();
    EXPECT_EQ(core->table().RowCount(), 0);
}

TEST_F(RecordLifetimeTest, ClearTableWhileTheEventThreadHandlesAMessage)
{
    startLab(NumberedLabFleet(3));
    searchAndWait();
    ASSERT_EQ(core->table().RowCount(), 3);

    // A subsystem's message that works on a record for a while (as an upgrade step does).
    constexpr int MsgSlowWork = 9001;
    vx::platform::AutoResetEvent entered, release;
    std::atomic<bool> wrote{false};
    core->access().messages().add(MsgSlowWork, [&](const vx::platform::ThreadMessage& m, std::stop_token stop) {
        const DevicePtr device = m.object<DeviceRecord>();
        entered.set();
        release.wait(10000, stop);
        SetStatusText(*device, u"still here");
        SetRecordText(*device, device->currentVersion, "V9");
        wrote = RecordText(*device, device->serialNumber) == "SN0002";
        return true;
    });
    std::weak_ptr<DeviceRecord> record = core->table().RowDevice(1);
    ASSERT_TRUE(core->access().postToEventThread(MsgSlowWork, record.lock()));
    ASSERT_TRUE(entered.wait(10000));

    core->discovery().ClearTable(); // the search button, while the handler runs
    EXPECT_EQ(core->table().RowCount(), 0);
    EXPECT_FALSE(record.expired());
    release.set();
    ASSERT_TRUE(RunUntil([&] { return record.expired(); }, 10000));
    EXPECT_TRUE(wrote.load());
}

TEST_F(RecordLifetimeTest, StoppingTheCoreDuringTheLoginsOfASearch)
{
    camsim::FleetSpec fleet = NumberedLabFleet(6);
    for (auto& camera : fleet.cameras)
        camera.faults.silentLogin = true;
    fleet.cameras[0].faults.silentLogin = false;
    startLab(fleet, 0.05);
    ASSERT_TRUE(core->startFirstSearch());
    ASSERT_TRUE(RunUntil([&] { return core->access().logins().pendingCount() > 0; }));
    const std::weak_ptr<DeviceRecord> record = core->access().logins().pending().front()->device;
    core->stop(); // closing: threads joined, sessions logged out, records let go
    EXPECT_EQ(core->access().logins().pendingCount(), 0u);
    EXPECT_TRUE(record.expired());
    EXPECT_EQ(core->table().RowCount(), 0);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(RunUntil([&] { return sim->sessionCount(i) == 0; }, 10000)) << i;
}

// Closing ends the SDK before it joins the login attempt threads, so a login still waiting to learn
// whether its camera is reachable at all returns at once instead of running out its window
// (30 s of wall time at this time scale).
TEST_F(RecordLifetimeTest, ClosingDoesNotWaitOutALoginToAnUnansweringCamera)
{
    camsim::FleetSpec fleet = NumberedLabFleet(1);
    fleet.cameras[0].faults.delayMs = 3600000; // answers an hour later
    startLab(fleet, 10);
    auto device = std::make_shared<DeviceRecord>();
    vx::platform::CopyToField(device->ipAddress, fleet.cameras[0].ip);
    vx::platform::CopyToField(device->userName, "admin");
    vx::platform::CopyToField(device->password, "739105");
    device->port = 8000;
    ASSERT_EQ(core->access().QueueLogin(device), 0);
    // An attempt thread takes the request at once; once the camera has been greeted, the login
    // waits for its answer, which leaves an hour later.
    ASSERT_TRUE(RunUntil([&] { return sim->connectionCount(0) == 1; })) << "the login never reached the camera";
    EXPECT_EQ(device->loginState.load(), LoginState::None); // still waiting for the camera
    const auto start = std::chrono::steady_clock::now();
    core->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(core->access().logins().pendingCount(), 0u);
}

} // namespace
} // namespace vx::discovery::test

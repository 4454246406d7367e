// The configuration run's list: reply flags and login outcomes of its devices, and the end of
// the run (controls back, rows that took the fixed address marked).

#include "config/ConfigRun.h"
#include "config/ConfigTransport.h"
#include "config/ReplyFlags.h"
#include "discovery/DeviceTable.h"
#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"
#include "platform/CodePage.h"
#include "support/AccessFixture.h"

namespace vx::config {
namespace {

using vx::test::Refused;

TEST(ReplyFlagsTest, EverySectionCodeHasItsOwnFlagInSectionOrder)
{
    const int codes[] = {325, 335, 421, 422, 620, 670, 334, 336, 524, 525, 523, 522,
                         526, 527, 1200, 529, 822, 223, 222, 228, 227, 1099, 555};
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(ReplyFlagIndex(codes[i]), i) << codes[i];
    for (int other : {500, 1012, 1026, 1005, 1096, 1009, 0, -325, 326})
        EXPECT_EQ(ReplyFlagIndex(other), -1) << other;
}
class ConfigRunTest : public vx::test::AccessFixture {
protected:
    void SetUp() override
    {
        AccessFixture::SetUp();
        run = std::make_unique<ConfigRun>(*access, table, block);
    }
    vx::discovery::DeviceTable table;
    vx::settings::ConfigSettings block{};
    std::unique_ptr<ConfigRun> run;
};

TEST_F(ConfigRunTest, RepliesSetTheFlagOfTheRunDeviceOnly)
{
    DevicePtr a = device(5);
    DevicePtr outside = device(6);
    run->devices().append(a);
    reply(5, 325);
    reply(5, Refused(822));
    reply(6, 325); // not in the run list: dropped
    reply(77, 555);
    EXPECT_EQ(a->replyFlags[0].load(), ReplyFlagState::Accepted);
    EXPECT_EQ(a->replyFlags[16].load(), ReplyFlagState::Refused);
    EXPECT_EQ(a->replyFlags[22].load(), ReplyFlagState::Waiting);
    EXPECT_EQ(outside->replyFlags[0].load(), ReplyFlagState::Waiting);
}

// The run never takes the controls: a command started while it ran keeps them past the run's
// end, and the run empties only its own list.
TEST_F(ConfigRunTest, LastWorkerEndsTheRunAndMarksTheFixedAddressLeavingTheControlsToTheirCommand)
{
    vx::platform::CopyToField(block.lan.IPAddress, "192.168.1.200");
    const QString conflict = vx::test::Text(ids::IpConflict);
    DevicePtr first = device(1), second = device(2);
    for (const DevicePtr& d : {first, second}) {
        vx::platform::CopyToField(d->ipAddress, "192.168.1.200");
        const int row = table.InsertRow(table.RowCount(), QStringLiteral("192.168.1.200"), QString());
        table.SetRowDevice(row, d);
        run->devices().append(d);
    }
    access->BeginCommand(); // another command, started during the run
    state.addressUpdateCount.store(2);
    first->done.store(1);
    run->workerFinished(); // the second device still works
    QCoreApplication::processEvents();
    EXPECT_EQ(run->devices().size(), 2u);
    second->done.store(1);
    run->workerFinished();
    QCoreApplication::processEvents();
    EXPECT_FALSE(port.commandControlsEnabled);
    EXPECT_EQ(state.busy.load(), 1);
    EXPECT_EQ(run->devices().size(), 0u); // the ended run empties its list
    EXPECT_EQ(table.GetCellText(0, vx::access::StatusColumn), conflict);
    EXPECT_EQ(table.GetCellText(1, vx::access::StatusColumn), conflict);
}

// The conflict is marked at each notification, not only when the last worker ends: once two
// addresses were changed, the rows that hold the fixed address show it while another device
// still works (and the controls stay locked); one changed address is no conflict.
TEST_F(ConfigRunTest, EachNotificationMarksTheFixedAddressOnceTwoAddressesChanged)
{
    vx::platform::CopyToField(block.lan.IPAddress, "192.168.1.200");
    const QString conflict = vx::test::Text(ids::IpConflict);
    const QString working = QStringLiteral("working");
    DevicePtr first = device(1), second = device(2), other = device(3);
    const struct {
        DevicePtr device;
        const char* address;
    } rows[] = {{first, "192.168.1.200"}, {second, "192.168.1.200"}, {other, "192.168.1.77"}};
    for (const auto& r : rows) {
        vx::platform::CopyToField(r.device->ipAddress, r.address);
        const int row = table.InsertRow(table.RowCount(), QString::fromLatin1(r.address), QString());
        table.SetRowDevice(row, r.device);
        run->devices().append(r.device);
    }
    const struct {
        int updates;
        QString status;
    } cases[] = {{1, working}, {2, conflict}};
    access->BeginCommand();
    first->done.store(1);
    for (const auto& c : cases) {
        for (int row = 0; row < table.RowCount(); ++row)
            table.SetCell(row, vx::access::StatusColumn, working);
        state.addressUpdateCount.store(c.updates);
        run->workerFinished(); // the first device is done, the others still work
        QCoreApplication::processEvents();
        EXPECT_EQ(table.GetCellText(0, vx::access::StatusColumn), c.status) << c.updates;
        EXPECT_EQ(table.GetCellText(1, vx::access::StatusColumn), c.status) << c.updates;
        EXPECT_EQ(table.GetCellText(2, vx::access::StatusColumn), working) << "another address";
        EXPECT_FALSE(port.commandControlsEnabled) << c.updates;
        EXPECT_EQ(run->devices().size(), 3u);
    }
}

// The pauses of a run keep to the thread's schedule, but a restart countdown counts its 20 s from
// its own start: a thread that is behind its schedule (late wake-ups, a slow read-back) never
// cuts the camera's restart short. Each case leaves the thread this far behind first.
TEST_F(ConfigRunTest, RestartCountdownCountsItsSecondsFromItsStartEvenBehindTheSchedule)
{
    const DevicePtr d = device(3);
    for (const uint32_t behindMs : {0u, 5000u, 30000u}) {
        SCOPED_TRACE(behindMs);
        const RunContext context{*access, block, {}};
        vx::platform::Sleep(behindMs);
        const uint32_t start = vx::platform::GetTickCount();
        RestartCountdown(context, d, QStringLiteral("x"));
        EXPECT_GE(vx::platform::GetTickCount() - start, RestartCountdownSeconds * 1000u);
    }
}

} // namespace
} // namespace vx::config

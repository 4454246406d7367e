// The configuration run's list: reply flags and login outcomes of its devices, and the end of
// the run (controls back, rows that took the fixed address marked).

#include "config/ConfigRun.h"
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

TEST_F(ConfigRunTest, LoginOutcomesReachTheRunDeviceAndTheQueuedRequest)
{
    DevicePtr member = device(22);
    run->devices().append(member);
    vx::access::LoginRequestPtr request = queued(device(0), 22);
    event(22, vx::access::EventLoginBadPassword);
    EXPECT_EQ(member->loginState.load(), LoginState::Failed);
    EXPECT_EQ(request->outcome.load(), -1); // the access layer still had its turn
    event(22, vx::access::EventLoginSucceeded);
    EXPECT_EQ(member->loginState.load(), LoginState::LoggedIn);

    // A worker's login answered before the worker stored its handle: the outcome waits for it.
    event(23, vx::access::EventLoginSucceeded);
    EXPECT_EQ(access->TakeEarlyLoginOutcome(23), 1);
    EXPECT_EQ(access->TakeEarlyLoginOutcome(23), 0);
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

} // namespace
} // namespace vx::config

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

TEST_F(ConfigRunTest, LastWorkerGivesTheControlsBackAndMarksTheFixedAddress)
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
    access->BeginCommand();
    state.addressUpdateCount.store(2);
    first->done.store(1);
    run->workerFinished(); // the second device still works
    QCoreApplication::processEvents();
    EXPECT_FALSE(port.commandControlsEnabled);
    second->done.store(1);
    run->workerFinished();
    QCoreApplication::processEvents();
    EXPECT_TRUE(port.commandControlsEnabled);
    EXPECT_EQ(state.busy.load(), 0);
    EXPECT_EQ(run->devices().size(), 0u); // the finished command empties the run list
    EXPECT_EQ(table.GetCellText(0, vx::access::StatusColumn), conflict);
    EXPECT_EQ(table.GetCellText(1, vx::access::StatusColumn), conflict);
}

} // namespace
} // namespace vx::config

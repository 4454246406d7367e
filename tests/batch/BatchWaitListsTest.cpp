// The replies and status events that end the waits of the batch commands.

#include "batch/BatchWaitLists.h"
#include "resources/StringIds.h"
#include "support/AccessFixture.h"

namespace vx::batch {
namespace {

using vx::test::Refused;
using vx::test::Text;

class BatchWaitListsTest : public vx::test::AccessFixture {
protected:
    void SetUp() override
    {
        AccessFixture::SetUp();
        // A fresh BatchWaitLists is built over the fixture's access for each test, so devices
        // appended in one test never sit on another test's lists.
        lists = std::make_unique<BatchWaitLists>(*access);
    }
    std::unique_ptr<BatchWaitLists> lists;
};

TEST_F(BatchWaitListsTest, ClockAndRestoreRepliesReachTheirWaitLists)
{
    DevicePtr clock = device(3);
    DevicePtr restore = device(4);
    lists->timeSync.append(clock);
    lists->restoreWait.append(restore);
    // Device 3 waits on the clock list and device 4 on the restore list; a refused reply with the
    // wait's code marks Failed, and the same code accepted marks Done.
    reply(3, Refused(1005));
    EXPECT_EQ(clock->timeSyncResult.load(), WaitOutcome::Failed);
    reply(3, 1005);
    EXPECT_EQ(clock->timeSyncResult.load(), WaitOutcome::Done);
    reply(4, Refused(1096));
    EXPECT_EQ(restore->restoreState.load(), WaitOutcome::Failed);
    reply(4, 1096);
    EXPECT_EQ(restore->restoreState.load(), WaitOutcome::Done);
    // A reply for a device on no list changes nothing: device 3 stays Done.
    reply(9, 1005); // no such device
    EXPECT_EQ(clock->timeSyncResult.load(), WaitOutcome::Done);
}

TEST_F(BatchWaitListsTest, TransferEventsOfAnUploadShowTheUploadTypeText)
{
    // Each case pairs an event and an upload type index with the text expected in column 3 and the
    // uploadOk value expected afterwards.
    const struct {
        int event;
        int uploadType;
        uint32_t text;
        int ok;
    } cases[] = {{vx::access::EventTransferFinished, 1, ids::UploadAudioSucceeded, 1},
                 {vx::access::EventTransferFinished, 0, ids::UploadConfigSucceeded, 1},
                 {vx::access::EventTransferFailed, 1, ids::UploadAudioFailed, 0},
                 {vx::access::EventTransferFailed, 0, ids::UploadConfigFailed, 0}};
    for (const auto& c : cases) {
        DevicePtr d = device(40);
        d->uploadKind.store(UploadKindBatch);
        // uploadOk starts at 7, a value neither case expects, so the check proves the event wrote
        // 1 or 0.
        d->uploadOk.store(7);
        // The list is cleared so only this case's device can take the event.
        lists->transfer.clear();
        lists->transfer.append(d);
        state.uploadTypeIndex.store(c.uploadType);
        event(40, c.event);
        EXPECT_EQ(d->uploadOk.load(), c.ok);
        EXPECT_EQ(shownText(d, 3), Text(c.text));
    }
    // A transfer that is not a batch upload is left to its owner.
    DevicePtr other = device(41);
    other->uploadOk.store(7);
    lists->transfer.append(other);
    // Device 41 never gets UploadKindBatch, so dispatch reports the event as not handled and its
    // uploadOk keeps 7.
    EXPECT_FALSE(access->statusEvents().dispatch(vx::access::EventTransferFinished, 41));
    EXPECT_EQ(other->uploadOk.load(), 7);
}

} // namespace
} // namespace vx::batch

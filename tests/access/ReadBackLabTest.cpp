// Reads of cameras' state sent together and awaited one after the other: a camera that never
// answers holds only its own read (until its deadline), the answers of the others that came
// meanwhile are all kept, and a read that could not be sent is unanswered at once.

#include "access/DeviceAccess.h"
#include "access/ReadBack.h"
#include "support/CoreLab.h"

#include <string>

namespace vx::access {
namespace {

using vx::test::NumberedLabCamera;
using vx::test::NumberedLabFleet;

class ReadBackLabTest : public vx::test::CoreLab {};

TEST_F(ReadBackLabTest, ReadsSentTogetherKeepEveryAnswerWhileASilentCameraIsAwaited)
{
    constexpr int Cameras = 4;
    startLab(NumberedLabFleet(Cameras));
    searchAndWait();
    ASSERT_EQ(core->table().RowCount(), Cameras);
    camsim::Faults silent;
    silent.silentCodes = {ReadDeviceInfo};
    ASSERT_TRUE(sim->setFaults(static_cast<size_t>(sim->findCamera(NumberedLabCamera(1).serial)), silent));

    ReadBackBox& box = core->access().readBacks();
    std::vector<ReadBackBox::Ticket> tickets;
    for (int n = 1; n <= Cameras; ++n) {
        const DevicePtr d = device(NumberedLabCamera(n).serial);
        ASSERT_TRUE(d && d->sessionHandle.load() > 0);
        tickets.push_back(box.send(d->sessionHandle.load(), ReadDeviceInfo, 2000));
    }
    const ReadBackBox::Ticket unsent = box.send(0, ReadDeviceInfo, 600000);

    // The silent camera first: its read ends at its deadline, unanswered.
    EXPECT_FALSE(box.await(tickets[0]).answered);
    for (int n = 2; n <= Cameras; ++n) {
        SCOPED_TRACE(n);
        const ReadAnswer answer = box.await(tickets[static_cast<size_t>(n - 1)]);
        EXPECT_TRUE(answer.usable());
        EXPECT_NE(answer.text.find(NumberedLabCamera(n).serial), std::string::npos) << answer.text;
    }
    EXPECT_FALSE(box.await(unsent).answered);
    // Nothing is left waiting: a late answer of the silent camera finds no read.
    EXPECT_FALSE(box.deliver(device(NumberedLabCamera(1).serial)->sessionHandle.load(), ReadDeviceInfo, false, "<x/>"));
}

} // namespace
} // namespace vx::access

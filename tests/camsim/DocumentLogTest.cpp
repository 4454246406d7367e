// What a camera keeps of the requests it received: the newest MaxKeptDocuments, in order of
// arrival, the oldest dropped first, however many more arrive (a client that floods a camera).

#include "camsim/Fleet.h"
#include "camsim/VirtualCamera.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::camsim {
namespace {

namespace wire = vx::netsdk::wire;

TEST(DocumentLog, KeepsTheNewestRequestsInOrderOfArrival)
{
    VirtualCamera camera(DefaultFleet().cameras.front());
    const size_t beyond = 37;
    const size_t total = MaxKeptDocuments + beyond;
    for (size_t i = 0; i < total; ++i) {
        const CameraAction action =
            camera.handle(wire::Request{1012, wire::CallKind::SystemControl, "RESPONSE_PARAM " + std::to_string(i)}, 0);
        ASSERT_EQ(action.replies.size(), 1u) << i;
    }
    const CameraSnapshot snapshot = camera.snapshot(0);
    ASSERT_EQ(snapshot.documents.size(), MaxKeptDocuments);
    for (size_t k = 0; k < snapshot.documents.size(); ++k)
        ASSERT_EQ(snapshot.documents[k].text, "RESPONSE_PARAM " + std::to_string(beyond + k)) << k;
    EXPECT_TRUE(snapshot.documents.back().answered);
}

} // namespace
} // namespace vx::camsim

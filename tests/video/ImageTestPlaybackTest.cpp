// The image test's rules for the stream on screen: when it goes on, waits for its first block
// or makes way, and which device comes next.

#include "video/ImageTestPlayback.h"

#include <gtest/gtest.h>

namespace vx::video {
namespace {

TEST(ImageTestPlaybackTest, ChecksKeepAGrowingStreamGiveItsHeaderAndFirstBlockTwoSecondsEachAndDropAStall)
{
    struct Step {
        bool streaming;
        bool portOpen;
        uint64_t blocks;
        uint32_t now;
        StreamVerdict verdict;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"blocks keep coming", {{true, true, 5, 600, StreamVerdict::Keep}, {true, true, 9, 1200, StreamVerdict::Keep}}},
        {"a stream that stalls is dropped at the next check",
         {{true, true, 5, 600, StreamVerdict::Keep}, {true, true, 5, 1200, StreamVerdict::Switch}}},
        {"port open, no block: 2000 ms from the first such check",
         {{true, true, 0, 600, StreamVerdict::Wait},
          {true, true, 0, 2000, StreamVerdict::Wait},
          {true, true, 0, 2599, StreamVerdict::Wait},
          {true, true, 0, 2600, StreamVerdict::Switch}}},
        {"a late header: the block's 2000 ms start when the port opens",
         {{true, false, 0, 600, StreamVerdict::Wait},
          {true, false, 0, 2000, StreamVerdict::Wait},
          {true, true, 0, 2400, StreamVerdict::Wait},
          {true, true, 0, 4399, StreamVerdict::Wait},
          {true, true, 0, 4400, StreamVerdict::Switch}}},
        {"no header within 2000 ms", {{true, false, 0, 600, StreamVerdict::Wait}, {true, false, 0, 2600, StreamVerdict::Switch}}},
        {"a first block within the grace keeps it",
         {{true, true, 0, 600, StreamVerdict::Wait}, {true, true, 1, 1800, StreamVerdict::Keep},
          {true, true, 4, 2400, StreamVerdict::Keep}}},
        {"no stream at all: switch at once", {{false, false, 0, 600, StreamVerdict::Switch}}},
        {"the tick counter wraps during the grace",
         {{true, true, 0, 0xFFFFFF00u, StreamVerdict::Wait}, {true, true, 0, 1000, StreamVerdict::Wait},
          {true, true, 0, 2000, StreamVerdict::Switch}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamCheck check;
        for (const Step& s : c.steps)
            EXPECT_EQ(CheckStream(check, s.streaming, s.portOpen, s.blocks, s.now), s.verdict) << "at " << s.now;
    }
}

DevicePtr Device(const char* serial, int handle, LoginState state, const char* version)
{
    auto d = std::make_shared<DeviceRecord>();
    SetRecordText(*d, d->serialNumber, serial);
    SetRecordText(*d, d->currentVersion, version);
    d->sessionHandle.store(handle);
    d->loginState.store(state);
    return d;
}

TEST(ImageTestPlaybackTest, OnlyLoggedInDevicesWithAVersionArePlayedAndNewcomersComeFirst)
{
    const std::vector<DevicePtr> list = {
        Device("A", 0, LoginState::LoggedIn, "V1"),   // no session
        Device("B", 3, LoginState::Failed, "V1"),     // not logged in
        Device("C", 4, LoginState::LoggedIn, ""),     // no version yet
        Device("D", 5, LoginState::LoggedIn, "V1"),
        Device("E", 6, LoginState::LoggedIn, "V2"),
    };
    EXPECT_EQ(NextPlayable(list, -1), 3);
    EXPECT_EQ(NextPlayable(list, 3), 4);
    EXPECT_EQ(NextPlayable(list, 4), -1);
    EXPECT_EQ(NextPlayable({}, -1), -1);

    EXPECT_EQ(FirstNewcomer(list, {}), 3);
    EXPECT_EQ(FirstNewcomer(list, {"D"}), 4);
    // A newcomer that cannot play yet is passed over.
    EXPECT_EQ(FirstNewcomer(list, {"A", "B", "D"}), 4);
    EXPECT_EQ(FirstNewcomer(list, SerialsOf(list)), -1);
}

} // namespace
} // namespace vx::video

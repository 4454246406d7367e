// The media every virtual camera streams: the encoded video loop, the test pattern and the
// G.711 tone.

#include "camsim/MediaLoops.h"
#include "camsim/TestPattern.h"

#include <gtest/gtest.h>

namespace vx::camsim {
namespace {

// With 12 frames and a key interval of 6, only frames 0 and 6 may be key frames, so frame 0 (where
// the loop wraps back to its start) is always one.
TEST(MediaLoops, VideoLoopHasOneFramePerPictureAndKeyFramesWhereTheLoopJoins)
{
    VideoLoopSpec spec;
    spec.width = 160;
    spec.height = 96;
    spec.frames = 12;
    spec.keyInterval = 6;
    spec.address = "192.168.1.10";
    VideoLoop loop;
    std::string error;
    ASSERT_TRUE(EncodeVideoLoop(spec, loop, error)) << error;
    ASSERT_EQ(loop.frames.size(), 12u);
    for (size_t i = 0; i < loop.frames.size(); ++i) {
        EXPECT_EQ(loop.frames[i].key, i % 6 == 0) << i;
        EXPECT_FALSE(loop.frames[i].bytes.empty());
    }
    EXPECT_EQ(loop.format.width, 160);
    EXPECT_EQ(loop.format.height, 96);
    EXPECT_EQ(loop.format.keyInterval, 6);
    EXPECT_GT(loop.format.bitRate, 0u);
    // H.264: the description carries SPS and PPS with start codes.
    ASSERT_GE(loop.format.config.size(), 10u);
    // The first five bytes are a four-byte start code followed by the header byte of the first
    // parameter set.
    EXPECT_EQ(std::vector<uint8_t>(loop.format.config.begin(), loop.format.config.begin() + 5),
              (std::vector<uint8_t>{0, 0, 0, 1, 0x67}));
}

TEST(MediaLoops, StreamSettings)
{
    // Stream 0 is the main stream and stream 1 the sub stream. The sub loop's frame count must be
    // a whole number of key intervals, so its last frame is followed by a key frame when it wraps.
    const VideoLoopSpec main = StreamLoopSpec(0, "a", 0), sub = StreamLoopSpec(1, "a", 0);
    EXPECT_EQ(main.width, 1280);
    EXPECT_EQ(main.height, 720);
    EXPECT_EQ(sub.width, 352);
    EXPECT_EQ(sub.height, 288);
    EXPECT_EQ(sub.frames % sub.keyInterval, 0);
}

TEST(MediaLoops, PatternShowsTheAddressAndMoves)
{
    // The three frames differ only in the address drawn or in the frame index (0 or 25 of a period
    // of 100), so each difference in luma comes from that one input.
    YuvFrame a = MakeYuvFrame(352, 288), b = MakeYuvFrame(352, 288), c = MakeYuvFrame(352, 288);
    DrawTestPattern(a, 0, 100, "192.168.1.10", ClockLabel(0));
    DrawTestPattern(b, 0, 100, "192.168.1.11", ClockLabel(0));
    DrawTestPattern(c, 25, 100, "192.168.1.10", ClockLabel(0));
    EXPECT_NE(a.y, b.y) << "the address is drawn";
    EXPECT_NE(a.y, c.y) << "the picture moves";
    YuvFrame again = MakeYuvFrame(352, 288);
    // Index 100 of a 100-frame period must draw the same luma as index 0.
    DrawTestPattern(again, 100, 100, "192.168.1.10", ClockLabel(0));
    EXPECT_EQ(a.y, again.y) << "the loop joins without a jump";
    // 86400 + 3661 seconds is one day plus 1 h 1 min 1 s after the epoch.
    EXPECT_EQ(ClockLabel(86400 + 3661), "1970-01-02 01:01:01");
}

TEST(MediaLoops, MuLawAndTheTone)
{
    // Silence codes to 0xFF, the two extremes to 0x80 and 0x00, and -1 to 0x7F.
    EXPECT_EQ(LinearToMuLaw(0), 0xFF);
    EXPECT_EQ(LinearToMuLaw(32767), 0x80);
    EXPECT_EQ(LinearToMuLaw(-32768), 0x00);
    EXPECT_EQ(LinearToMuLaw(-1), 0x7F);
    const AudioLoop tone = MakeToneLoop();
    // 320 one-byte samples at 8000 Hz last 40 ms, so 25 blocks make a one-second loop. 440 Hz over
    // 40 ms is 17.6 cycles, which is not a whole number, so neighbouring blocks differ.
    EXPECT_EQ(tone.blocks.size(), 25u);
    for (const auto& block : tone.blocks)
        EXPECT_EQ(block.size(), 320u);
    EXPECT_EQ(tone.format.sampleRate, 8000u);
    EXPECT_NE(tone.blocks[0], tone.blocks[1]) << "a 440 Hz tone does not repeat every 40 ms";
}

} // namespace
} // namespace vx::camsim

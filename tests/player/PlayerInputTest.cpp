// Input the player must refuse or survive: calls on ports that were never opened, descriptions
// it cannot play (wrong codec, garbage, short, oversized configuration), blocks of garbage and
// truncated H.264. A damaged stream resumes at its next key frame.

#include "sdk/netsdk/NetSdk.h"
#include "sdk/player/Player.h"
#include "sdk/player/PortTable.h"
#include "tests/player/RecordedStream.h"

#include <cstring>
#include <random>

namespace vx::player::test {
namespace {

// Port 4242 is opened by no test here and -1 is no port at all, so each call, OpenStream included,
// must return IP_ZKW_ERR_PORT; the final count shows that no refused call left a port open behind
// it.
TEST(PlayerInputTest, CallsOnAPortThatWasNeverOpenedAreRefused)
{
    // A start code, then the 0x65 byte that begins an H.264 IDR slice, then zeros; the 1 passed
    // with it below marks it a key frame, so the only fault is the port.
    const uint8_t data[16] = {0, 0, 0, 1, 0x65};
    EXPECT_EQ(IP_ZKW_InputVideoData(4242, data, sizeof data, 1, 0), IP_ZKW_ERR_PORT);
    EXPECT_EQ(IP_ZKW_InputAudioData(4242, data, sizeof data, 0), IP_ZKW_ERR_PORT);
    EXPECT_EQ(IP_ZKW_Play(4242, nullptr), IP_ZKW_ERR_PORT);
    EXPECT_EQ(IP_ZKW_Stop(4242), IP_ZKW_ERR_PORT);
    EXPECT_EQ(IP_ZKW_OpenStream(-1, data, sizeof data, IP_ZKW_KIND_VIDEO, 40), IP_ZKW_ERR_PORT);
    EXPECT_EQ(OpenPortCount(), 0u);
}

// Only the codec, a 352x288 size and the configuration length are set; the rest stays zero from
// the value-initialisation, and the codec is copied as four bytes without a terminator.
IP_NET_DVR_VIDEO_DESCRIPTION Description(const char* codec, uint16_t configSize)
{
    IP_NET_DVR_VIDEO_DESCRIPTION d{};
    std::memcpy(d.codec, codec, 4);
    d.width = 352;
    d.height = 288;
    d.configSize = configSize;
    return d;
}

// Every case uses port 900 and ends with Stop whatever its result, so the one accepted case cannot
// leak a port into the final count.
TEST(PlayerInputTest, DescriptionsThePlayerCannotPlayAreRefused)
{
    IP_ZKW_Init();
    IP_NET_DVR_VIDEO_DESCRIPTION garbage;
    // A fixed seed gives the same garbage on each run, and every byte of the uninitialised
    // description is overwritten.
    std::mt19937 random(7);
    for (size_t i = 0; i < sizeof garbage; ++i)
        reinterpret_cast<uint8_t*>(&garbage)[i] = static_cast<uint8_t>(random());
    IP_NET_DVR_AUDIO_DESCRIPTION stereo{};
    std::memcpy(stereo.codec, "PCMU", 4);
    stereo.sampleRate = 8000;
    stereo.channels = 2;
    IP_NET_DVR_AUDIO_DESCRIPTION noRate{};
    std::memcpy(noRate.codec, "PCMA", 4);
    noRate.channels = 1;
    const IP_NET_DVR_VIDEO_DESCRIPTION hevc = Description("H265", 0);
    // 509 is the case's configuration longer than its field; the configSize 0 of the other two is
    // the in-band case.
    const IP_NET_DVR_VIDEO_DESCRIPTION oversized = Description("H264", 509);
    const IP_NET_DVR_VIDEO_DESCRIPTION h264 = Description("H264", 0);
    struct Case {
        const char* what;
        const void* description;
        int size;
        int kind;
        int expected;
    } cases[] = {
        {"unknown codec", &hevc, 536, IP_ZKW_KIND_VIDEO, IP_ZKW_ERR_DESCRIPTION},
        {"configuration longer than its field", &oversized, 536, IP_ZKW_KIND_VIDEO, IP_ZKW_ERR_DESCRIPTION},
        {"garbage", &garbage, 536, IP_ZKW_KIND_VIDEO, IP_ZKW_ERR_DESCRIPTION},
        {"short", &h264, 100, IP_ZKW_KIND_VIDEO, IP_ZKW_ERR_DESCRIPTION},
        {"none", nullptr, 536, IP_ZKW_KIND_VIDEO, IP_ZKW_ERR_DESCRIPTION},
        {"two channels", &stereo, 276, IP_ZKW_KIND_AUDIO, IP_ZKW_ERR_DESCRIPTION},
        {"no sample rate", &noRate, 276, IP_ZKW_KIND_AUDIO, IP_ZKW_ERR_DESCRIPTION},
        {"unknown kind", &h264, 536, 7, IP_ZKW_ERR_ARGUMENT},
        {"H.264 without configuration (it comes in band)", &h264, 536, IP_ZKW_KIND_VIDEO, IP_ZKW_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 536 and 276 are the full video and audio description sizes used throughout these tests,
        // so 100 is the cut one.
        EXPECT_EQ(IP_ZKW_OpenStream(900, c.description, c.size, c.kind, 40), c.expected);
        const uint8_t block[8] = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00};
        const int fed = IP_ZKW_InputVideoData(900, block, sizeof block, 1, 0);
        // Only the video cases check the block, since an audio or unknown-kind port is not
        // expected to take video; the result of the accepted case is left unchecked.
        if (c.expected != IP_ZKW_OK && c.kind == IP_ZKW_KIND_VIDEO) {
            EXPECT_EQ(fed, IP_ZKW_ERR_PORT) << "no data before a good header";
        }
        // On a port whose open was refused this returns IP_ZKW_ERR_PORT, which is why its result
        // is ignored.
        IP_ZKW_Stop(900);
    }
    EXPECT_EQ(OpenPortCount(), 0u);
}

TEST_F(RecordedStreamTest, GarbageAndTruncatedBlocksGiveNoPictureAndTheStreamResumesAtAKeyFrame)
{
    startCamera();
    const Recording recording = record(1, 60);
    // secondKey must exceed 2 so that blocks 1 and 2 are not key frames: block 1 must be skipped
    // before the first picture, and block 2 must be skipped after the damage.
    size_t secondKey = 0;
    for (size_t i = 1; i < recording.video.size(); ++i)
        if (recording.video[i].field == 1) {
            secondKey = i;
            break;
        }
    ASSERT_GT(secondKey, 2u) << "the loop holds at least two key frames in 60 blocks";

    auto target = VideoTarget::create();
    ASSERT_EQ(IP_ZKW_OpenStream(901, recording.header.data() + 36, 536, IP_ZKW_KIND_VIDEO, 40), IP_ZKW_OK);
    ASSERT_EQ(IP_ZKW_Play(901, target.get()), IP_ZKW_OK);
    const auto feed = [](const Block& b, size_t length) { return FeedDecoded(901, b, length); };
    // Block 1 goes in before block 0, so the port has seen no key frame yet and skips it rather
    // than decoding it.
    EXPECT_EQ(feed(recording.video[1], recording.video[1].data.size()), IP_ZKW_OK) << "no key frame yet: skipped";
    EXPECT_EQ(Statistics(901)->skipped, 1u);
    EXPECT_EQ(feed(recording.video[0], recording.video[0].data.size()), IP_ZKW_OK);
    EXPECT_EQ(Statistics(901)->pictures, 1u);

    std::vector<uint8_t> garbage(5000);
    std::mt19937 random(11);
    for (uint8_t& b : garbage)
        b = static_cast<uint8_t>(random());
    // The first five bytes make the block begin like an H.264 slice instead of bare noise.
    garbage[0] = garbage[1] = garbage[2] = 0;
    garbage[3] = 1;
    garbage[4] = 0x41; // a P slice header followed by noise
    // Results are ignored: only the error count below is checked, not how each damaged block is
    // reported.
    feed(Block{garbage, 0}, garbage.size());
    feed(recording.video[1], recording.video[1].data.size() / 3); // truncated
    // On an open port an empty block or a null pointer is an argument error, not the port error of
    // an unopened port.
    EXPECT_EQ(IP_ZKW_InputVideoData(901, garbage.data(), 0, 0, 0), IP_ZKW_ERR_ARGUMENT);
    EXPECT_EQ(IP_ZKW_InputVideoData(901, nullptr, 10, 0, 0), IP_ZKW_ERR_ARGUMENT);
    const PortStatistics damaged = Statistics(901).value();
    EXPECT_GE(damaged.errors, 1u);

    // From here on the blocks up to the next key frame are skipped; then pictures come again.
    for (size_t i = 2; i < recording.video.size(); ++i)
        feed(recording.video[i], recording.video[i].data.size());
    const PortStatistics resumed = Statistics(901).value();
    // With secondKey 5, blocks 2, 3 and 4 are skipped (5 - 2 = 3), and each block from 5 on gives
    // a picture: 60 - 5 = 55 more.
    EXPECT_EQ(resumed.skipped, damaged.skipped + (secondKey - 2));
    EXPECT_EQ(resumed.pictures, damaged.pictures + (recording.video.size() - secondKey));
    // No size was set on the target, so the picture keeps the stream's own 352 width.
    EXPECT_EQ(target->take()->width, 352);
    EXPECT_EQ(IP_ZKW_Stop(901), IP_ZKW_OK);
}

} // namespace
} // namespace vx::player::test

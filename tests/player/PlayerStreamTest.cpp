// The player fed the simulator's streams: pictures of the stream's size or of the target's,
// the test pattern's pixels (not black), sound counted, a target that goes away, and ports
// stopped while the SDK's callbacks still feed them.

#include "sdk/player/Player.h"
#include "sdk/player/PortTable.h"
#include "tests/player/RecordedStream.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace vx::player::test {
namespace {

using netsdk::test::Eventually;

// Fraction of pixels that are not near black.
double LitFraction(const Picture& p)
{
    // Each pixel is four bytes, and only the first three are compared with 40; a trailing partial
    // pixel fails the i + 3 bound and is ignored.
    size_t lit = 0;
    for (size_t i = 0; i + 3 < p.pixels.size(); i += 4)
        if (p.pixels[i] > 40 || p.pixels[i + 1] > 40 || p.pixels[i + 2] > 40)
            ++lit;
    // An empty picture gives 0 instead of a division by zero; the divisor counts whole pixels, the
    // same as the loop.
    return p.pixels.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(p.pixels.size() / 4);
}

// A 0x0 target keeps the stream's size, and any other size wins, odd ones such as 641x359 too;
// each case opens a fresh port, 501 to 504, because port is incremented before its first use.
TEST_F(RecordedStreamTest, PortsGivePicturesOfTheStreamsOrTheTargetsSize)
{
    startCamera();
    struct Case {
        int stream;
        int targetWidth, targetHeight;
        int expectWidth, expectHeight;
    } cases[] = {
        {1, 0, 0, 352, 288},
        {1, 160, 120, 160, 120},
        {0, 0, 0, 1280, 720},
        {0, 641, 359, 641, 359},
    };
    int32_t port = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stream " << c.stream << " target " << c.targetWidth);
        const Recording recording = record(c.stream, 30);
        auto target = VideoTarget::create();
        target->setSize(c.targetWidth, c.targetHeight);
        std::atomic<int> wakes{0};
        // The listener counts wake-ups; nothing is taken until every block has been fed, so the
        // count must stay at one however many pictures are published.
        target->setListener([&] { ++wakes; });
        ++port;
        // Byte 36 of the recorded header, 536 bytes long, is where the video description sits.
        ASSERT_EQ(IP_ZKW_OpenStream(port, recording.header.data() + 36, 536, IP_ZKW_KIND_VIDEO, 40), IP_ZKW_OK);
        ASSERT_EQ(IP_ZKW_Play(port, target.get()), IP_ZKW_OK);
        for (const Block& b : recording.video)
            EXPECT_EQ(FeedDecoded(port, b), IP_ZKW_OK);
        const PortStatistics s = Statistics(port).value();
        EXPECT_EQ(s.pictures, recording.video.size()) << "every block of a clean stream is a picture";
        EXPECT_EQ(target->published(), recording.video.size());
        EXPECT_EQ(wakes.load(), 1) << "no new wake-up until the widget has taken the picture";
        const auto picture = target->take();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.expectWidth);
        EXPECT_EQ(picture->height, c.expectHeight);
        // Four bytes per pixel with no row padding: 160x120 gives 76800 bytes.
        EXPECT_EQ(picture->pixels.size(), static_cast<size_t>(c.expectWidth) * c.expectHeight * 4);
        // take() returns the latest picture, numbered by how many were published, so its sequence
        // equals the block count.
        EXPECT_EQ(picture->sequence, recording.video.size());
        EXPECT_GT(LitFraction(*picture), 0.5) << "the test pattern, not black";
        EXPECT_EQ(IP_ZKW_Stop(port), IP_ZKW_OK);
        // Stop drops the port's statistics, so Statistics returns an empty optional.
        EXPECT_FALSE(Statistics(port).has_value());
    }
}

TEST_F(RecordedStreamTest, MainStreamSoundIsDecodedAndOnlyItsHeardPortIsFed)
{
    startCamera();
    // Ten audio blocks are awaited as well; the audio description starts at byte 572 = 36 + 536,
    // right after the video one, and is 276 bytes.
    const Recording recording = record(0, 10, 10);
    ASSERT_GE(recording.audio.size(), 10u);
    ASSERT_EQ(IP_ZKW_OpenStream(601, recording.header.data() + 572, 276, IP_ZKW_KIND_AUDIO, 40), IP_ZKW_OK);
    EXPECT_FALSE(PortTable::instance().heard(601)) << "opening the audio alone keeps the port silent";
    size_t samples = 0;
    for (const Block& b : recording.audio) {
        EXPECT_EQ(IP_ZKW_InputAudioData(601, b.data.data(), static_cast<int32_t>(b.data.size()), 0), IP_ZKW_OK);
        samples += b.data.size();
    }
    // Audio samples must equal the summed byte counts, so each byte counts as one sample.
    EXPECT_EQ(Statistics(601)->audioSamples, samples);
    // StopSound takes no port and succeeds even when no port is heard.
    EXPECT_EQ(IP_ZKW_StopSound(), IP_ZKW_OK);
    EXPECT_EQ(IP_ZKW_PlaySound(602), IP_ZKW_ERR_PORT) << "a port that was never opened";
    EXPECT_EQ(IP_ZKW_PlaySound(601), IP_ZKW_OK);
    EXPECT_TRUE(PortTable::instance().heard(601));
    EXPECT_EQ(IP_ZKW_StopSound(), IP_ZKW_OK);
    EXPECT_FALSE(PortTable::instance().heard(601));
    EXPECT_EQ(IP_ZKW_Stop(601), IP_ZKW_OK);
    // After Stop, input on the port is refused with the port error.
    EXPECT_EQ(IP_ZKW_InputAudioData(601, recording.audio[0].data.data(), 320, 0), IP_ZKW_ERR_PORT);
}

// The target is destroyed after Play while the port still holds its address; feeding must still
// succeed and count pictures, and Play with that same address is refused with IP_ZKW_ERR_TARGET.
TEST_F(RecordedStreamTest, ATargetThatWentAwayIsNotDrawnInto)
{
    startCamera();
    const Recording recording = record(1, 10);
    auto target = VideoTarget::create();
    void* handle = target.get();
    ASSERT_EQ(IP_ZKW_OpenStream(700, recording.header.data() + 36, 536, IP_ZKW_KIND_VIDEO, 40), IP_ZKW_OK);
    ASSERT_EQ(IP_ZKW_Play(700, handle), IP_ZKW_OK);
    target.reset();
    for (const Block& b : recording.video)
        EXPECT_EQ(FeedDecoded(700, b), IP_ZKW_OK);
    EXPECT_EQ(Statistics(700)->pictures, recording.video.size()) << "decoding goes on for a later target";
    EXPECT_EQ(IP_ZKW_Play(700, handle), IP_ZKW_ERR_TARGET);
    EXPECT_EQ(IP_ZKW_Stop(700), IP_ZKW_OK);
}

// A port whose decoding falls behind (here: its picture's receiver holds the decoding turn)
// takes every block at once all the same, drops what waited longer than the lag bound, and
// resumes at the next key frame: whole groups of pictures, never an old picture late.
TEST_F(RecordedStreamTest, APortThatFallsBehindDropsToTheNextKeyFrame)
{
    startCamera();
    const Recording recording = record(1, 60);
    size_t secondKey = 0;
    for (size_t i = 1; i < recording.video.size() && secondKey == 0; ++i)
        if (recording.video[i].field == 1)
            secondKey = i;
    // More than 5 means blocks 1 to 4, fed while the decoder is held, are all non-key, so none of
    // them can restart decoding.
    ASSERT_GT(secondKey, 5u);

    auto target = VideoTarget::create();
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    // Only the first call blocks: it signals entered, then holds the decoding turn until release,
    // for at most 10 s, so the test cannot hang if it fails early.
    target->setListener([&] {
        if (first.exchange(false)) {
            entered.set_value();
            released.wait_for(std::chrono::seconds(10));
        }
    });
    ASSERT_EQ(IP_ZKW_OpenStream(950, recording.header.data() + 36, 536, IP_ZKW_KIND_VIDEO, 40), IP_ZKW_OK);
    ASSERT_EQ(IP_ZKW_Play(950, target.get()), IP_ZKW_OK);
    const auto input = [&](size_t i) {
        const Block& b = recording.video[i];
        return IP_ZKW_InputVideoData(950, b.data.data(), static_cast<int32_t>(b.data.size()), b.field, 0);
    };
    ASSERT_EQ(input(0), IP_ZKW_OK);
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The decoder is held: blocks queue, and the callers are not held with it.
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(input(i), IP_ZKW_OK);
    // Sleeping past MaxLagMs makes blocks 1 to 3 older than the lag bound by the time decoding
    // resumes; block 4 is fresh, yet it is skipped with them because decoding resumes only at the
    // next key frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(MaxLagMs + 50));
    EXPECT_EQ(input(4), IP_ZKW_OK);
    release.set_value();
    // FeedDecoded waits until each block is decoded, so the statistics below are final.
    for (size_t i = 5; i < recording.video.size(); ++i)
        EXPECT_EQ(FeedDecoded(950, recording.video[i]), IP_ZKW_OK);

    const PortStatistics s = Statistics(950).value();
    EXPECT_EQ(s.videoBlocks, recording.video.size());
    // With secondKey 30 of 60 blocks, 29 are skipped (1 to 29) and 1 + 60 - 30 = 31 are pictures:
    // block 0 and blocks 30 to 59.
    EXPECT_EQ(s.skipped, secondKey - 1) << "blocks 1 to the one before the next key frame";
    EXPECT_EQ(s.pictures, 1 + recording.video.size() - secondKey);
    EXPECT_EQ(s.errors, 0u) << "the decoder never saw a block whose reference was dropped";
    EXPECT_EQ(IP_ZKW_Stop(950), IP_ZKW_OK);
}

// What a view's stream callback does: opens on the header, plays, feeds blocks.
struct LiveViewer {
    // Stays 0 until the test stores the value returned by RealPlayEx; until then OnLive refuses
    // the data.
    std::atomic<long> handle{0};
    std::atomic<int32_t> port{0};
    std::shared_ptr<VideoTarget> target = VideoTarget::create();
    // Counts video blocks refused with the port error; fed counts every accepted callback, headers
    // included.
    std::atomic<int> refused{0};
    std::atomic<int> fed{0};
};

int OnLive(long, int type, const unsigned char* data, int length, const IP_NET_DVR_FRAME_INFO* info)
{
    // owner is the viewer passed as the last member of the play request.
    auto* viewer = static_cast<LiveViewer*>(info->owner);
    if (viewer->handle.load() <= 0)
        return -1;
    const int32_t port = viewer->port.load();
    int result = 0;
    if (type == IP_NET_DVR_DATA_HEADER) {
        // Results are ignored here; a refused video block is what the test counts.
        IP_ZKW_OpenStream(port, data + 36, 536, IP_ZKW_KIND_VIDEO, 40);
        IP_ZKW_Play(port, viewer->target.get());
    } else if (type == IP_NET_DVR_DATA_VIDEO) {
        result = IP_ZKW_InputVideoData(port, data, length, info->field, static_cast<uint32_t>(info->timestamp));
    }
    // After Stop the port is gone, so each later video block is refused here.
    if (result == IP_ZKW_ERR_PORT)
        ++viewer->refused;
    ++viewer->fed;
    return 0;
}

TEST_F(RecordedStreamTest, StoppingPortsWhileTheirStreamsRunIsClean)
{
    startCamera();
    std::vector<std::unique_ptr<LiveViewer>> viewers;
    std::vector<long> handles;
    for (int i = 0; i < 4; ++i) {
        viewers.push_back(std::make_unique<LiveViewer>());
        viewers.back()->port = 800 + i;
        // The third member of the request selects the stream (1 here), as in record().
        IP_NET_DVR_PLAY_REQUEST request{0, 1, 1, viewers.back().get()};
        const long h = IP_NET_DVR_RealPlayEx(session, "192.168.1.11", "admin", "739105", OnLive, &request, 0);
        ASSERT_GT(h, 0);
        viewers.back()->handle = h;
        handles.push_back(h);
    }
    for (auto& v : viewers)
        ASSERT_TRUE(Eventually([&] { return v->target->published() >= 5; }, 30000));
    // The ports stop while the SDK still feeds them; later blocks are refused, nothing breaks.
    for (auto& v : viewers)
        EXPECT_EQ(IP_ZKW_Stop(v->port), IP_ZKW_OK);
    // Waiting for more than three callbacks past the snapshot makes sure blocks arrived after
    // Stop, which must then have been refused.
    for (auto& v : viewers) {
        const int before = v->fed.load();
        ASSERT_TRUE(Eventually([&] { return v->fed.load() > before + 3; }, 30000));
        EXPECT_GT(v->refused.load(), 0);
    }
    for (long h : handles)
        EXPECT_EQ(IP_NET_DVR_StopRealPlay(h), 0);
    // Every port was stopped before its stream ended, and none came back while the callbacks kept
    // running.
    EXPECT_EQ(OpenPortCount(), 0u);
}

} // namespace
} // namespace vx::player::test

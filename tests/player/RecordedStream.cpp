/*
 * Records the opening blocks of a live stream from the lab camera so player tests can replay them
 * into ports. record() starts a live view whose callback, OnRecord, copies the first header, video
 * from the first key frame on and every audio block into a Recorder under its mutex until the
 * wanted counts arrive, then stops the view and hands back the recording. FeedDecoded feeds one
 * video block and waits until it is decoded.
 */
#include "tests/player/RecordedStream.h"

#include "sdk/player/Player.h"
#include "sdk/player/PortTable.h"

#include <atomic>
#include <mutex>

namespace vx::player::test {
namespace {

struct Recorder {
    std::atomic<long> handle{0};
    std::mutex lock;
    Recording recording;
    size_t videoCount() {
        std::lock_guard guard(lock);
        return recording.video.size();
    }
    size_t audioCount() {
        std::lock_guard guard(lock);
        return recording.audio.size();
    }
};

int OnRecord(long, int type, const unsigned char* data, int length, const IP_NET_DVR_FRAME_INFO* info)
{
    auto* recorder = static_cast<Recorder*>(info->owner);
    // Data that arrives before record() has stored the handle is refused with -1.
    if (recorder->handle.load() <= 0)
        return -1;
    std::lock_guard guard(recorder->lock);
    Recording& r = recorder->recording;
    std::vector<uint8_t> bytes(data, data + length);
    if (type == IP_NET_DVR_DATA_HEADER && r.header.empty())
        r.header = std::move(bytes);
    else if (type == IP_NET_DVR_DATA_VIDEO && (!r.video.empty() || info->field == 1))
        r.video.push_back({std::move(bytes), info->field});
    else if (type == IP_NET_DVR_DATA_AUDIO)
        r.audio.push_back({std::move(bytes), 0});
    return 0;
}

} // namespace

int32_t FeedDecoded(int32_t port, const Block& block, size_t length)
{
    const int32_t result =
        IP_ZKW_InputVideoData(port, block.data.data(), static_cast<int32_t>(length), block.field, 0);
    Statistics(port); // returns once the port's queued blocks are decoded
    return result;
}

void RecordedStreamTest::startCamera()
{
    IP_ZKW_Init();
    startLab(netsdk::test::NumberedLabFleet(1), 0.2);
    session = loginTo(0);
}

Recording RecordedStreamTest::record(int stream, size_t videoBlocks, size_t audioBlocks)
{
    Recorder recorder;
    IP_NET_DVR_PLAY_REQUEST request{0, 1, stream, &recorder};
    const long h = IP_NET_DVR_RealPlayEx(session, "192.168.1.11", "admin", "739105", OnRecord, &request, 0);
    EXPECT_GT(h, 0);
    recorder.handle = h;
    EXPECT_TRUE(netsdk::test::Eventually(
        [&] { return recorder.videoCount() >= videoBlocks && recorder.audioCount() >= audioBlocks; }, 30000));
    IP_NET_DVR_StopRealPlay(h);
    // 848 = 36 + 536 + 276: the first 36 bytes, then the video and audio descriptions the tests
    // open.
    EXPECT_EQ(recorder.recording.header.size(), 848u);
    return std::move(recorder.recording);
}

} // namespace vx::player::test

// Live streams against the in-process simulator: the header and its layout, video and audio
// blocks with their frame information, video that decodes, the header offered again until the
// viewer takes it, StopRealPlay with no callback afterwards, streams ended by a logout and
// resumed after a camera restart, and the camera that sends a header and nothing else.

#include "tests/netsdk/LabFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace vx::netsdk::test {
namespace {

// One callback invocation as the viewer recorded it: the block type, a copy of its bytes, the
// field and timestamp from the frame information, and whether the viewer reported the block taken.
// The tests compare the timestamps of consecutive blocks and read the field of the first video
// block as its key-frame mark.
struct Delivery {
    int type = 0;
    std::vector<uint8_t> data;
    int32_t field = 0;
    double timestamp = 0;
    bool ownerMatched = false;
    bool taken = false; // the viewer returned 0
};

// What a viewer of the tool does with its stream: drops everything until it has stored the
// handle that IP_NET_DVR_RealPlayEx returned, and records what arrives.
struct Viewer {
    // A viewer never outlives its stream: callbacks may run until StopRealPlay returns.
    ~Viewer()
    {
        if (const long h = stream.load(); h > 0)
            IP_NET_DVR_StopRealPlay(h);
    }

    std::atomic<long> handle{0}; // as the player stores it: only once it may take blocks
    std::atomic<long> stream{0}; // what RealPlayEx returned
    // Milliseconds each callback sleeps before it returns, to act as a slow player that lets
    // blocks queue up; 0 means no sleep.
    std::atomic<int> sleepMs{0};
    // Number of callbacks inside OnStream right now. It is raised on entry and lowered on exit, so
    // 0 after StopRealPlay returns means no callback was still running.
    std::atomic<int> running{0};
    std::atomic<bool> stopped{false};
    // Callbacks that entered after the test set stopped. Any nonzero count is a callback that ran
    // after StopRealPlay had returned.
    std::atomic<int> afterStop{0};
    // Mutable so that the const reader of() can lock it. It guards deliveries only and is not
    // recursive, so of() and count() must not be called while the caller already holds it.
    mutable std::mutex lock;
    std::vector<Delivery> deliveries;

    // Copies the matching deliveries under the lock, so callers get a snapshot that later
    // callbacks cannot change.
    std::vector<Delivery> of(int type) const
    {
        std::lock_guard guard(lock);
        std::vector<Delivery> result;
        for (const Delivery& d : deliveries)
            if (d.type == type)
                result.push_back(d);
        return result;
    }
    size_t count(int type) const { return of(type).size(); }
};

// The stream callback. It finds its Viewer through info->owner, which is the last value of the
// play request, and records the delivery under the lock. It returns 0 to take the block or -1 to
// drop it. The stream handle passed first is ignored; the viewer's own stored handle decides.
int OnStream(long, int type, const unsigned char* data, int length, const IP_NET_DVR_FRAME_INFO* info)
{
    auto* viewer = static_cast<Viewer*>(info->owner);
    if (viewer->stopped)
        ++viewer->afterStop;
    ++viewer->running;
    // A block counts as taken only once the viewer has stored its handle. Until then every block,
    // the header included, is recorded with taken false and refused.
    const bool taken = viewer->handle.load() > 0;
    {
        std::lock_guard guard(viewer->lock);
        viewer->deliveries.push_back(
            {type, std::vector<uint8_t>(data, data + length), info->field, info->timestamp, info->owner == viewer, taken});
    }
    // The sleep comes after the lock is released, so a slow callback does not block of() and
    // count() on the test thread.
    if (const int ms = viewer->sleepMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    --viewer->running;
    return taken ? 0 : -1;
}

// Reads a T at offset in host byte order; memcpy avoids an unaligned access. offset plus sizeof(T)
// must lie inside bytes, because nothing here checks it.
template <typename T>
T fieldAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Decodes the video blocks with the description of the header; returns the pictures decoded.
int decodePictures(const std::vector<uint8_t>& header, const std::vector<Delivery>& video, int& width, int& height)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    // The decoder configuration comes from the header's video section at offset 36: a 16-bit size
    // at 36 + 18, then that many bytes from 36 + 20. av_mallocz zeroes the padding FFmpeg requires
    // after extradata, and avcodec_free_context frees the buffer again. If the decoder does not
    // open, 0 pictures are returned. Every picture received counts, and width and height keep the
    // size of the last one.
    const uint16_t configSize = fieldAt<uint16_t>(header, 36 + 18);
    c->extradata = static_cast<uint8_t*>(av_mallocz(configSize + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(c->extradata, header.data() + 36 + 20, configSize);
    c->extradata_size = configSize;
    int pictures = 0;
    if (avcodec_open2(c, codec, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        for (const Delivery& d : video) {
            // Each block becomes one packet with a fresh buffer, which av_packet_unref below
            // releases again.
            av_new_packet(packet, static_cast<int>(d.data.size()));
            std::memcpy(packet->data, d.data.data(), d.data.size());
            if (avcodec_send_packet(c, packet) == 0)
                while (avcodec_receive_frame(c, frame) == 0) {
                    ++pictures;
                    width = frame->width;
                    height = frame->height;
                }
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&c);
    return pictures;
}

class StreamTest : public LabTest {
protected:
    void startWith(const std::string& faults = "none")
    {
        camsim::FleetSpec fleet = NumberedLabFleet(1);
        ASSERT_TRUE(camsim::ParseFaults(faults, fleet.cameras[0].faults));
        // The second argument scales the simulator's time. At 0.2, 500 ms of wall time are 2.5
        // nominal seconds, as the no-blocks test below uses.
        startLab(fleet, 0.2);
        session = loginTo(0);
    }

    // Starts the stream with the given number on the fixture's session. The third value of the
    // request picks the stream, and the last comes back to OnStream as info->owner. With
    // storeHandle false the viewer's handle stays 0, so OnStream refuses every block until the
    // test stores the handle itself.
    long play(Viewer& viewer, int stream, bool storeHandle = true)
    {
        IP_NET_DVR_PLAY_REQUEST request{0, 1, stream, &viewer};
        const long handle = IP_NET_DVR_RealPlayEx(session, "192.168.1.11", "admin", "739105", OnStream, &request, 0);
        // Both are stored only after RealPlayEx returns, so blocks that arrive earlier are
        // refused. The header is then offered again, as the next test checks.
        viewer.stream = handle;
        if (storeHandle)
            viewer.handle = handle;
        return handle;
    }

    int session = 0;
};

// Stream 1 is the 352x288 stream without audio and stream 0 the 1280x720 stream with audio. Each
// case checks the header layout, the key frame, decoding and the spacing of blocks.
TEST_F(StreamTest, MainAndSubStreamDeliverHeaderThenVideoAndAudioBlocks)
{
    startWith();
    struct Case {
        int stream;
        uint16_t width, height;
        bool audio;
    } cases[] = {{1, 352, 288, false}, {0, 1280, 720, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        Viewer viewer;
        const long handle = play(viewer, c.stream);
        ASSERT_GT(handle, 0);
        // 30000 is a longer wait than the default, given to the first blocks of a stream.
        ASSERT_TRUE(Eventually([&] { return viewer.count(IP_NET_DVR_DATA_VIDEO) >= 60; }, 30000));
        if (c.audio) {
            ASSERT_TRUE(Eventually([&] { return viewer.count(IP_NET_DVR_DATA_AUDIO) >= 20; }));
        }
        EXPECT_EQ(IP_NET_DVR_StopRealPlay(handle), 0);

        std::vector<Delivery> all;
        {
            std::lock_guard guard(viewer.lock);
            // The copy is taken under the lock; once StopRealPlay has returned, no callback can
            // add to it.
            all = viewer.deliveries;
        }
        ASSERT_EQ(all.front().type, IP_NET_DVR_DATA_HEADER) << "the header comes first";
        const std::vector<uint8_t>& header = all.front().data;
        // The header is 848 bytes: a 4-byte tag, the stream number at 8, the video and audio flags
        // at 32 and 34, the video section from 36 and the audio section from 572.
        ASSERT_EQ(header.size(), 848u);
        EXPECT_EQ(std::memcmp(header.data(), "VXSH", 4), 0);
        EXPECT_EQ(fieldAt<uint32_t>(header, 8), static_cast<uint32_t>(c.stream));
        EXPECT_EQ(fieldAt<uint16_t>(header, 32), 1) << "video flag";
        EXPECT_EQ(fieldAt<uint16_t>(header, 34), c.audio ? 1 : 0) << "audio flag";
        EXPECT_EQ(std::memcmp(header.data() + 36, "H264", 4), 0);
        EXPECT_EQ(fieldAt<uint16_t>(header, 36 + 4), c.width);
        EXPECT_EQ(fieldAt<uint16_t>(header, 36 + 6), c.height);
        EXPECT_EQ(fieldAt<uint16_t>(header, 36 + 8), 25);
        EXPECT_EQ(fieldAt<uint16_t>(header, 36 + 10), 1);
        if (c.audio) {
            EXPECT_EQ(std::memcmp(header.data() + 572, "PCMU", 4), 0);
            EXPECT_EQ(fieldAt<uint32_t>(header, 572 + 4), 8000u);
            EXPECT_EQ(fieldAt<uint16_t>(header, 572 + 8), 1);
        }

        const std::vector<Delivery> video = viewer.of(IP_NET_DVR_DATA_VIDEO);
        EXPECT_EQ(video.front().field, 1) << "the first video block is a key frame";
        for (size_t i = 0; i < video.size(); ++i) {
            EXPECT_TRUE(video[i].ownerMatched);
            if (i > 0) {
                // Consecutive blocks are 40 apart in timestamp, so any other difference, such as
                // 80, means a block was lost in between.
                ASSERT_DOUBLE_EQ(video[i].timestamp - video[i - 1].timestamp, 40.0) << "block " << i << " lost";
            }
        }
        int width = 0, height = 0;
        // Every video block must decode to exactly one picture, of the size named in the header.
        EXPECT_EQ(decodePictures(header, video, width, height), static_cast<int>(video.size()));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);

        const std::vector<Delivery> audio = viewer.of(IP_NET_DVR_DATA_AUDIO);
        EXPECT_EQ(audio.empty(), !c.audio);
        for (size_t i = 0; i < audio.size(); ++i) {
            // Each audio block is 320 bytes.
            EXPECT_EQ(audio[i].data.size(), 320u);
            EXPECT_TRUE(audio[i].ownerMatched);
            if (i > 0) {
                ASSERT_DOUBLE_EQ(audio[i].timestamp - audio[i - 1].timestamp, 40.0);
            }
        }
    }
}

TEST_F(StreamTest, AHeaderTheViewerCouldNotTakeIsOfferedAgainBeforeTheNextBlock)
{
    startWith();
    Viewer viewer;
    const long handle = play(viewer, 1, false);
    ASSERT_GT(handle, 0);
    // The viewer stores its handle only after the header has been offered (and dropped) once.
    ASSERT_TRUE(Eventually([&] { return viewer.count(IP_NET_DVR_DATA_HEADER) >= 1; }, 30000));
    // The handle is stored only now, so the first header was refused; the next offer of it is the
    // first delivery taken.
    viewer.handle = handle;
    ASSERT_TRUE(Eventually([&] { return viewer.count(IP_NET_DVR_DATA_VIDEO) >= 5; }));
    // The guard is held to the end of the test, and callbacks wait on it meanwhile, so viewer.of
    // and viewer.count must not be called after this line. The guard is declared after the viewer,
    // so it is released before the viewer's destructor stops the stream.
    std::lock_guard guard(viewer.lock);
    const auto firstTaken = std::find_if(viewer.deliveries.begin(), viewer.deliveries.end(),
                                         [](const Delivery& d) { return d.taken; });
    ASSERT_NE(firstTaken, viewer.deliveries.end());
    EXPECT_EQ(firstTaken->type, IP_NET_DVR_DATA_HEADER);
    const size_t headers = static_cast<size_t>(std::count_if(viewer.deliveries.begin(), viewer.deliveries.end(),
                                                             [](const Delivery& d) { return d.type == 2; }));
    // At least two headers: the refused offer and the taken one.
    EXPECT_GE(headers, 2u);
    // Once taken, it is not offered again.
    EXPECT_TRUE(std::none_of(firstTaken + 1, viewer.deliveries.end(), [](const Delivery& d) { return d.type == 2; }));
}

TEST_F(StreamTest, StopRealPlayReturnsOnlyWhenNoCallbackRunsOrWillRun)
{
    startWith();
    Viewer viewer;
    // Each callback takes 20 ms, so blocks are still waiting when StopRealPlay is called.
    viewer.sleepMs = 20; // a slow player: blocks queue up behind it
    const long handle = play(viewer, 1);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(Eventually([&] { return viewer.count(IP_NET_DVR_DATA_VIDEO) >= 3; }, 30000));
    ASSERT_EQ(IP_NET_DVR_StopRealPlay(handle), 0);
    // StopRealPlay must have waited for the callback that was running.
    EXPECT_EQ(viewer.running.load(), 0);
    viewer.stopped = true;
    // 300 ms give any queued block time to arrive, and afterStop must still be 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(viewer.afterStop.load(), 0);
    // A stopped handle is unknown to the SDK afterwards.
    EXPECT_EQ(IP_NET_DVR_StopRealPlay(handle), IP_NET_DVR_ERR_BAD_HANDLE);
}

// Each call lacks one thing: the callback, the request, a valid stream number (2), a known session
// or a complete address. None may return a handle, and no callback may run.
TEST_F(StreamTest, PlayArgumentsAreChecked)
{
    startWith();
    Viewer viewer;
    IP_NET_DVR_PLAY_REQUEST good{0, 1, 1, &viewer};
    IP_NET_DVR_PLAY_REQUEST thirdStream{0, 1, 2, &viewer};
    EXPECT_LE(IP_NET_DVR_RealPlayEx(session, "192.168.1.11", "admin", "739105", nullptr, &good, 0), 0);
    EXPECT_LE(IP_NET_DVR_RealPlayEx(session, "192.168.1.11", "admin", "739105", OnStream, nullptr, 0), 0);
    EXPECT_LE(IP_NET_DVR_RealPlayEx(session, "192.168.1.11", "admin", "739105", OnStream, &thirdStream, 0), 0);
    EXPECT_LE(IP_NET_DVR_RealPlayEx(session + 50, "192.168.1.11", "admin", "739105", OnStream, &good, 0), 0);
    EXPECT_LE(IP_NET_DVR_RealPlayEx(session, "192.168.1", "admin", "739105", OnStream, &good, 0), 0);
    EXPECT_EQ(IP_NET_DVR_StopRealPlay(0), IP_NET_DVR_ERR_BAD_HANDLE);
    EXPECT_EQ(IP_NET_DVR_StopRealPlay(-3), IP_NET_DVR_ERR_BAD_HANDLE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Read without the lock, because no stream was started.
    EXPECT_TRUE(viewer.deliveries.empty());
}

TEST_F(StreamTest, LogoutEndsTheSessionsStreamsAndARestartResumesThem)
{
    startWith();
    Viewer kept, ended;
    const long keptHandle = play(kept, 1);
    ASSERT_TRUE(Eventually([&] { return kept.count(IP_NET_DVR_DATA_VIDEO) >= 3; }, 30000));
    // The camera restarts: the stream comes back with a new header.
    ASSERT_TRUE(sim->reboot(0));
    // A second header shows that the stream came back after the restart. The next check waits for
    // more than three new video blocks on it.
    ASSERT_TRUE(Eventually([&] { return kept.count(IP_NET_DVR_DATA_HEADER) >= 2; }, 30000));
    const size_t before = kept.count(IP_NET_DVR_DATA_VIDEO);
    ASSERT_TRUE(Eventually([&] { return kept.count(IP_NET_DVR_DATA_VIDEO) > before + 3; }));
    EXPECT_EQ(IP_NET_DVR_StopRealPlay(keptHandle), 0);

    // A fresh login for the second viewer, whose session is then logged out.
    session = loginTo(0);
    const long endedHandle = play(ended, 1);
    ASSERT_TRUE(Eventually([&] { return ended.count(IP_NET_DVR_DATA_VIDEO) >= 3; }, 30000));
    IP_NET_DVR_Logout(session);
    // 100 ms let blocks already on their way arrive before the count is taken. The count must then
    // stay put for 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t atLogout = ended.count(IP_NET_DVR_DATA_VIDEO);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ended.count(IP_NET_DVR_DATA_VIDEO), atLogout);
    // The stream ended with the logout, but its handle still needs StopRealPlay, and the call
    // succeeds.
    EXPECT_EQ(IP_NET_DVR_StopRealPlay(endedHandle), 0);
}

TEST_F(StreamTest, ACameraWhoseStreamHasNoBlocksSendsOnlyTheHeader)
{
    startWith("stream-no-blocks");
    Viewer viewer;
    const long handle = play(viewer, 1);
    // With its handle stored, the viewer takes the header at once, so the header is offered
    // exactly once.
    ASSERT_TRUE(Eventually([&] { return viewer.count(IP_NET_DVR_DATA_HEADER) == 1; }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // 2.5 nominal seconds
    EXPECT_EQ(viewer.count(IP_NET_DVR_DATA_VIDEO), 0u);
    EXPECT_EQ(viewer.count(IP_NET_DVR_DATA_AUDIO), 0u);
    EXPECT_EQ(IP_NET_DVR_StopRealPlay(handle), 0);
}

} // namespace
} // namespace vx::netsdk::test

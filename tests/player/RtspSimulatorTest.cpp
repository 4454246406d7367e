// The player's RTSP input against the simulator's ONVIF cameras: VX2401000017 (H.265 with AAC)
// and VX2401000018 (H.264 with G.711) decode into pictures of the target's size with their
// sound; a camera whose sessions are refused, stall or describe themselves wrongly ends with no
// picture while the reader keeps trying; a camera that goes away (or drops its connections) is
// shown black and played again when it is back; a camera slow to answer a session's first
// request still plays in one session.

#include "camsim/Simulator.h"
#include "platform/NetGuard.h"
#include "sdk/player/Player.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/RtspReader.h"
#include "sdk/player/RtspReaderTable.h"
#include "sdk/player/VideoTarget.h"
#include "netsdk/SdkEvents.h"
#include "SlowAnsweringRelay.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx::player::test {
namespace {

using netsdk::test::Eventually;

// The first session of a stream waits while the simulator encodes its loop (H.265: seconds).
constexpr int FirstPictureWallMs = 120000;

class RtspSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetNetGuardLoopbackOnly(true);
        IP_ZKW_Init();
        simulator = std::make_unique<camsim::Simulator>(camsim::DefaultFleet());
        std::string error;
        ASSERT_TRUE(simulator->start(error)) << error;
    }
    void TearDown() override
    {
        for (const int32_t port : opened)
            IP_ZKW_Stop(port);
        EXPECT_TRUE(Eventually([] { return LiveRtspReaders() == 0; })) << "every reader joined";
        simulator->stop();
    }

    std::string url(const std::string& camera, const std::string& stream)
    {
        const std::string state = simulator->control("state " + camera);
        const std::string key = "\nonvif-stream-" + stream + "=";
        const size_t at = state.find(key);
        if (at == std::string::npos)
            return {};
        std::string plain = state.substr(at + key.size(), state.find('\n', at + 1) - at - key.size());
        return "rtsp://admin:739105@" + plain.substr(std::string("rtsp://").size());
    }

    int32_t open(const std::string& address, int32_t flags, const std::shared_ptr<VideoTarget>& target)
    {
        const int32_t port = nextPort++;
        EXPECT_EQ(IP_ZKW_OpenRtsp(port, address.c_str(), flags), IP_ZKW_OK);
        EXPECT_EQ(IP_ZKW_Play(port, target.get()), IP_ZKW_OK);
        opened.push_back(port);
        return port;
    }

    std::unique_ptr<camsim::Simulator> simulator;
    std::vector<int32_t> opened;
    int32_t nextPort = 7200;
};

TEST_F(RtspSimulatorTest, BothCodecsDecodeIntoTheTargetWithTheirSound)
{
    const struct {
        const char* camera;
        const char* stream;
        int targetWidth, targetHeight; // 0: the stream's own size
        int width, height;
    } cases[] = {
        {"VX2401000017", "main", 0, 0, 1920, 1080}, // H.265 + AAC
        {"VX2401000017", "sub", 320, 180, 320, 180},
        {"VX2401000018", "main", 640, 360, 640, 360}, // H.264 + G.711
        {"VX2401000018", "sub", 0, 0, 640, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + "/" + c.stream);
        auto target = VideoTarget::create();
        target->setSize(c.targetWidth, c.targetHeight);
        const int32_t port = open(url(c.camera, c.stream), IP_ZKW_RTSP_AUDIO, target);
        ASSERT_TRUE(Eventually([&] { return target->published() >= 10; }, FirstPictureWallMs));
        ASSERT_TRUE(Eventually([&] { return Statistics(port)->audioSamples > 0; }));
        const PortStatistics s = *Statistics(port);
        EXPECT_EQ(s.lastWidth, c.width);
        EXPECT_EQ(s.lastHeight, c.height);
        EXPECT_EQ(s.audioErrors, 0u);
        const RtspCounters r = *RtspStatistics(port);
        EXPECT_EQ(r.state, RtspState::Playing);
        EXPECT_EQ(r.sessions, 1u);
        EXPECT_TRUE(r.tcp);
        EXPECT_GT(r.audioPackets, 0u);
        const auto picture = target->take();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.width);
    }
}

TEST_F(RtspSimulatorTest, ASessionSlowToOpenIsStillProbedInFullAndPlaysWithoutABreak)
{
    // Once played, the camera's loop is encoded: only the relay's hold delays the next opening.
    const std::string direct = url("VX2401000018", "sub");
    auto warm = VideoTarget::create();
    const int32_t warmPort = open(direct, IP_ZKW_RTSP_AUDIO, warm);
    ASSERT_TRUE(Eventually([&] { return warm->published() >= 1; }, FirstPictureWallMs));
    EXPECT_EQ(IP_ZKW_Stop(warmPort), IP_ZKW_OK);
    opened.clear();

    // The opening ends just inside its bound; the probe that follows needs its own time.
    const size_t portAt = direct.find(':', direct.find('@'));
    const uint16_t simulatorPort = static_cast<uint16_t>(std::stoi(direct.substr(portAt + 1)));
    SlowAnsweringRelay relay(simulatorPort, std::chrono::milliseconds(OpenTimeoutMs - 500));
    ASSERT_NE(relay.port(), 0);
    const std::string slow = direct.substr(0, portAt + 1) + std::to_string(relay.port()) +
                             direct.substr(direct.find('/', portAt));
    auto target = VideoTarget::create();
    const int32_t port = open(slow, IP_ZKW_RTSP_AUDIO, target);
    ASSERT_TRUE(Eventually([&] { return target->published() >= 25; }, FirstPictureWallMs));
    const RtspCounters r = *RtspStatistics(port);
    EXPECT_EQ(r.state, RtspState::Playing);
    EXPECT_EQ(r.attempts, 1u);
    EXPECT_EQ(r.sessions, 1u);
    EXPECT_EQ(r.breaks, 0u);
    EXPECT_EQ(IP_ZKW_Stop(port), IP_ZKW_OK);
    opened.clear();
}

TEST_F(RtspSimulatorTest, WithoutAudioOnlyTheVideoIsSetUp)
{
    auto target = VideoTarget::create();
    const int32_t port = open(url("VX2401000018", "sub"), 0, target);
    ASSERT_TRUE(Eventually([&] { return target->published() >= 5; }, FirstPictureWallMs));
    EXPECT_EQ(RtspStatistics(port)->audioPackets, 0u);
    EXPECT_EQ(Statistics(port)->audioSamples, 0u);
}

TEST_F(RtspSimulatorTest, FaultyCamerasEndWithNoPictureWhileTheOthersPlay)
{
    auto healthyTarget = VideoTarget::create();
    const int32_t healthy = open(url("VX2401000018", "sub"), IP_ZKW_RTSP_AUDIO, healthyTarget);
    ASSERT_TRUE(Eventually([&] { return healthyTarget->published() >= 5; }, FirstPictureWallMs));
    const struct {
        const char* fault;
        bool picturesFirst; // the stall fault streams a while before it stops
    } cases[] = {{"rtsp-refuse", false}, {"rtsp-bad-sdp", false}, {"rtsp-stall", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(simulator->control(std::string("faults VX2401000017 ") + c.fault), "ok");
        auto target = VideoTarget::create();
        const int32_t port = open(url("VX2401000017", "sub"), IP_ZKW_RTSP_AUDIO, target);
        ASSERT_TRUE(Eventually([&] {
            const RtspCounters r = *RtspStatistics(port);
            return r.state == RtspState::NoPicture && r.breaks >= 1;
        }, FirstPictureWallMs));
        EXPECT_EQ(target->take(), nullptr) << "the cell shows no picture";
        EXPECT_GE(target->cleared(), 1u);
        EXPECT_EQ(target->published() > 0, c.picturesFirst);
        EXPECT_TRUE(Eventually([&] { return RtspStatistics(port)->attempts >= 2; })) << "and the reader tries again";
        EXPECT_EQ(RtspStatistics(healthy)->state, RtspState::Playing) << "the other camera plays on";
        const uint64_t before = healthyTarget->published();
        EXPECT_TRUE(Eventually([&] { return healthyTarget->published() > before; }));
        EXPECT_EQ(IP_ZKW_Stop(port), IP_ZKW_OK);
        opened.erase(std::find(opened.begin(), opened.end(), port));
    }
}

TEST_F(RtspSimulatorTest, ACameraThatGoesAwayIsBlackAndPlaysAgainWhenItIsBack)
{
    auto target = VideoTarget::create();
    const int32_t port = open(url("VX2401000018", "sub"), 0, target);
    ASSERT_TRUE(Eventually([&] { return target->published() >= 5; }, FirstPictureWallMs));
    const auto camera = static_cast<size_t>(simulator->findCamera("VX2401000018"));
    ASSERT_TRUE(simulator->setOnline(camera, false)); // its connections close
    ASSERT_TRUE(Eventually([&] { return RtspStatistics(port)->breaks >= 1; }));
    EXPECT_EQ(RtspStatistics(port)->state, RtspState::NoPicture) << "no frozen picture while it is away";
    EXPECT_EQ(target->take(), nullptr);
    ASSERT_TRUE(simulator->setOnline(camera, true));
    ASSERT_TRUE(Eventually([&] { return RtspStatistics(port)->sessions >= 2; })) << "a second session";
    const uint64_t before = target->published();
    EXPECT_TRUE(Eventually([&] { return target->published() >= before + 5; })) << "pictures again";
    EXPECT_GE(RtspStatistics(port)->breaks, 1u);
    EXPECT_EQ(RtspStatistics(port)->state, RtspState::Playing);

    // Its connections dropped while it stays on the network: the stream ends and comes back.
    const uint64_t breaks = RtspStatistics(port)->breaks;
    const uint64_t sessions = RtspStatistics(port)->sessions;
    ASSERT_EQ(simulator->control("drop VX2401000018"), "ok");
    ASSERT_TRUE(Eventually([&] { return RtspStatistics(port)->breaks > breaks; }));
    ASSERT_TRUE(Eventually([&] { return RtspStatistics(port)->sessions > sessions; }));
    const uint64_t again = target->published();
    EXPECT_TRUE(Eventually([&] { return target->published() >= again + 5; }));
}

} // namespace
} // namespace vx::player::test

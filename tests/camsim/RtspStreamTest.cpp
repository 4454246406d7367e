// The simulator's RTSP streams through FFmpeg's own RTSP client: both ONVIF cameras of the
// default fleet (VX2401000017 H.265 with AAC, VX2401000018 H.264 with G.711), main and sub
// stream; credentials; the rtsp-* faults; several sessions at once. Pictures are decoded and
// must carry the camera's address band; every session must start with a key frame.

#include "camsim/Simulator.h"
#include "platform/NetGuard.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/MediaService.h"
#include "tests/camsim/OnvifWire.h"
#include "tests/camsim/RtspReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vx::camsim {
namespace {

using namespace std::chrono_literals;
using test::FramePtr;
using test::PacketPtr;
using test::RtspReader;
using test::StateValue;

constexpr const char* H265Camera = "VX2401000017";
constexpr const char* H264Camera = "VX2401000018";
// The first DESCRIBE of a picture waits for its loop to be encoded (H.265 1080p: seconds on a
// busy machine); later reads take a frame time.
constexpr auto OpenDeadline = 120s;
constexpr auto ReadDeadline = 10s;

class RtspStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        vx::platform::SetNetGuardLoopbackOnly(true);
        simulator = std::make_unique<Simulator>(DefaultFleet());
        std::string error;
        ASSERT_TRUE(simulator->start(error)) << error;
    }

    std::string value(const std::string& camera, const std::string& key)
    {
        return StateValue(simulator->control("state " + camera), key);
    }

    // The stream's address as GetStreamUri gives it, with credentials put in.
    std::string url(const std::string& camera, const std::string& stream, const std::string& credentials = "admin:739105")
    {
        std::string address = value(camera, "onvif-stream-" + stream);
        if (!credentials.empty())
            address.insert(std::string("rtsp://").size(), credentials + "@");
        return address;
    }

    int sessions(const std::string& camera) { return std::stoi(value(camera, "rtsp-sessions")); }

    // The sessions the camera plays once the server has seen its clients come and go (bounded).
    int settledSessions(const std::string& camera, int expected)
    {
        for (int i = 0; i < 250 && sessions(camera) != expected; ++i)
            std::this_thread::sleep_for(20ms);
        return sessions(camera);
    }

    std::unique_ptr<Simulator> simulator;
};

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

TEST_F(RtspStreams, BothCamerasStreamsDecodeWithTheirCodecsAddressBandAndAKeyFrameFirst)
{
    struct Case {
        const char* camera;
        const char* stream;
        const char* address; // drawn into the picture
        AVCodecID video;
        AVCodecID audio;
        int width, height;
    };
    const Case cases[] = {
        {H265Camera, "main", "192.168.1.50", AV_CODEC_ID_HEVC, AV_CODEC_ID_AAC, 1920, 1080},
        // Its sub stream keeps the fleet's default sub-stream setting: H.264.
        {H265Camera, "sub", "192.168.1.50", AV_CODEC_ID_H264, AV_CODEC_ID_AAC, 640, 360},
        {H264Camera, "main", "192.168.1.51", AV_CODEC_ID_H264, AV_CODEC_ID_PCM_MULAW, 1280, 720},
        {H264Camera, "sub", "192.168.1.51", AV_CODEC_ID_H264, AV_CODEC_ID_PCM_MULAW, 640, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " " + c.stream);
        const std::string other = c.camera == std::string(H265Camera) ? "192.168.1.51" : "192.168.1.50";
        RtspReader reader;
        const int opened = reader.open(url(c.camera, c.stream), "tcp", OpenDeadline);
        ASSERT_EQ(opened, 0) << errorText(opened);
        const int video = reader.streamOf(AVMEDIA_TYPE_VIDEO);
        const int audio = reader.streamOf(AVMEDIA_TYPE_AUDIO);
        ASSERT_GE(video, 0);
        ASSERT_GE(audio, 0);
        EXPECT_EQ(reader.context()->streams[video]->codecpar->codec_id, c.video);
        EXPECT_EQ(reader.context()->streams[audio]->codecpar->codec_id, c.audio);
        EXPECT_EQ(sessions(c.camera), 1) << "the session plays";
        test::Decoder videoDecoder = test::OpenDecoder(reader.context()->streams[video]->codecpar);
        test::Decoder audioDecoder = test::OpenDecoder(reader.context()->streams[audio]->codecpar);
        ASSERT_TRUE(videoDecoder && audioDecoder);
        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        int pictures = 0, audioSamples = 0;
        bool firstPicture = true;
        for (int packets = 0; packets < 400 && (pictures < 10 || audioSamples == 0); ++packets) {
            const int got = reader.read(packet.get(), ReadDeadline);
            ASSERT_EQ(got, 0) << errorText(got);
            const bool isVideo = packet->stream_index == video;
            AVCodecContext* decoder = isVideo ? videoDecoder.get() : audioDecoder.get();
            if (packet->stream_index == video || packet->stream_index == audio) {
                ASSERT_EQ(avcodec_send_packet(decoder, packet.get()), 0) << "packet " << packets;
            }
            av_packet_unref(packet.get());
            while (avcodec_receive_frame(decoder, frame.get()) == 0) {
                if (isVideo) {
                    if (firstPicture) {
                        EXPECT_TRUE(frame->key_frame) << "the session starts at a key frame";
                        firstPicture = false;
                    }
                    EXPECT_EQ(frame->width, c.width);
                    EXPECT_EQ(frame->height, c.height);
                    const double own = test::AddressBandDifference(*frame, c.address);
                    const double foreign = test::AddressBandDifference(*frame, other);
                    EXPECT_LT(own, 12.0) << "picture " << pictures;
                    EXPECT_GT(foreign, own * 2 + 4) << "picture " << pictures;
                    ++pictures;
                } else {
                    audioSamples += frame->nb_samples;
                }
                av_frame_unref(frame.get());
            }
        }
        EXPECT_GE(pictures, 10);
        EXPECT_GT(audioSamples, 0);
    }
}

TEST_F(RtspStreams, CredentialsAndTransportsAreCheckedBeforeAnyPicture)
{
    struct Case {
        const char* what;
        std::string credentials;
        std::string transport;
        bool opens;
    };
    const Case cases[] = {
        {"the camera's user and password", "admin:739105", "tcp", true},
        {"a wrong password", "admin:wrong", "tcp", false},
        {"another user", "guest:739105", "tcp", false},
        {"no credentials", "", "tcp", false},
        {"RTP over UDP only: 461", "admin:739105", "udp", false},
        {"FFmpeg's default: UDP refused, then TCP", "admin:739105", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RtspReader reader;
        const int opened = reader.open(url(H264Camera, "sub", c.credentials), c.transport, OpenDeadline);
        EXPECT_EQ(opened == 0, c.opens) << errorText(opened);
        if (opened == 0) {
            PacketPtr packet(av_packet_alloc());
            EXPECT_EQ(reader.read(packet.get(), ReadDeadline), 0);
        }
    }
    EXPECT_EQ(settledSessions(H264Camera, 0), 0) << "every session closed with its client";
}

TEST_F(RtspStreams, FaultsRefuseBreakTheDescriptionOrStallTheStream)
{
    // rtsp-refuse: DESCRIBE is answered 403; rtsp-bad-sdp: no track FFmpeg can use.
    for (const char* fault : {"rtsp-refuse", "rtsp-bad-sdp"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(simulator->control(std::string("faults ") + H264Camera + " " + fault).rfind("ok", 0), 0u);
        EXPECT_EQ(value(H264Camera, "faults"), fault);
        RtspReader reader;
        const int opened = reader.open(url(H264Camera, "main"), "tcp", OpenDeadline);
        EXPECT_TRUE(opened != 0 || (reader.streamOf(AVMEDIA_TYPE_VIDEO) < 0 && reader.streamOf(AVMEDIA_TYPE_AUDIO) < 0))
            << "opened with a usable stream";
        if (fault == std::string("rtsp-refuse")) {
            EXPECT_EQ(sessions(H264Camera), 0) << "no session was set up";
        }
    }
    // rtsp-stall: packets for the first seconds, then none, while the session stays.
    ASSERT_EQ(simulator->control(std::string("faults ") + H264Camera + " rtsp-stall").rfind("ok", 0), 0u);
    RtspReader reader;
    const int opened = reader.open(url(H264Camera, "sub"), "tcp", OpenDeadline);
    ASSERT_EQ(opened, 0) << errorText(opened);
    PacketPtr packet(av_packet_alloc());
    int received = 0;
    int result = 0;
    while ((result = reader.read(packet.get(), 4s)) == 0) {
        av_packet_unref(packet.get());
        ASSERT_LT(++received, 1000) << "the stream never stalled";
    }
    EXPECT_GT(received, 10) << "the first seconds were sent";
    EXPECT_EQ(result, AVERROR_EXIT) << "the read ended by the deadline, not by a closed connection: " << errorText(result);
    EXPECT_EQ(sessions(H264Camera), 1) << "the stalled session keeps its connection";
}

TEST_F(RtspStreams, AfterAnEncoderIsSetOverOnvifTheNextSessionHasTheNewPicture)
{
    // VX2401000017's sub stream, H.264 640x360 from the fleet, set to H.265 352x288 over Media2.
    onvif::HttpSession http;
    onvif::DeviceService device(http, value(H265Camera, "onvif-address"), {"admin", "739105"});
    ASSERT_TRUE(device.getSystemDateAndTime().ok());
    const auto services = device.getServices();
    ASSERT_TRUE(services.ok());
    onvif::MediaService media(http, {onvif::MediaVersion::Media2, services.value.media2XAddr}, {"admin", "739105"});
    media.setClockOffset(device.clockOffset());
    auto config = media.getVideoEncoderConfiguration("VideoEncoder_Sub");
    ASSERT_TRUE(config.ok());
    config.value.encoding = onvif::VideoEncoding::H265;
    config.value.profile = "Main";
    config.value.resolution = {352, 288};
    config.value.govLength = 25;
    ASSERT_TRUE(media.setVideoEncoderConfiguration(config.value).ok());
    EXPECT_EQ(value(H265Camera, "onvif-encoder-sub").rfind("H265 352x288 25fps", 0), 0u) << "the camera took it";

    RtspReader reader;
    const int opened = reader.open(url(H265Camera, "sub"), "tcp", OpenDeadline);
    ASSERT_EQ(opened, 0) << errorText(opened);
    const int video = reader.streamOf(AVMEDIA_TYPE_VIDEO);
    ASSERT_GE(video, 0);
    EXPECT_EQ(reader.context()->streams[video]->codecpar->codec_id, AV_CODEC_ID_HEVC);
    test::Decoder decoder = test::OpenDecoder(reader.context()->streams[video]->codecpar);
    ASSERT_TRUE(decoder);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    int pictures = 0;
    for (int packets = 0; packets < 200 && pictures < 3; ++packets) {
        ASSERT_EQ(reader.read(packet.get(), ReadDeadline), 0);
        if (packet->stream_index == video) {
            ASSERT_EQ(avcodec_send_packet(decoder.get(), packet.get()), 0);
        }
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            EXPECT_EQ(frame->width, 352);
            EXPECT_EQ(frame->height, 288);
            EXPECT_LT(test::AddressBandDifference(*frame, "192.168.1.50"), 12.0);
            ++pictures;
            av_frame_unref(frame.get());
        }
    }
    EXPECT_EQ(pictures, 3);
}

TEST_F(RtspStreams, TwelveSessionsAtOnceEachGetTheirPictures)
{
    constexpr int Sessions = 12;
    std::vector<std::unique_ptr<RtspReader>> readers;
    for (int i = 0; i < Sessions; ++i) {
        auto reader = std::make_unique<RtspReader>();
        const int opened = reader->open(url(i % 2 ? H264Camera : H265Camera, i % 4 < 2 ? "sub" : "main"), "tcp",
                                        OpenDeadline);
        ASSERT_EQ(opened, 0) << "session " << i << ": " << errorText(opened);
        readers.push_back(std::move(reader));
    }
    EXPECT_EQ(sessions(H265Camera), Sessions / 2);
    EXPECT_EQ(sessions(H264Camera), Sessions / 2);
    std::vector<int> videoPackets(Sessions, 0);
    PacketPtr packet(av_packet_alloc());
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < Sessions; ++i) {
            const int got = readers[static_cast<size_t>(i)]->read(packet.get(), ReadDeadline);
            ASSERT_EQ(got, 0) << "session " << i << ": " << errorText(got);
            if (packet->stream_index == readers[static_cast<size_t>(i)]->streamOf(AVMEDIA_TYPE_VIDEO))
                ++videoPackets[static_cast<size_t>(i)];
            av_packet_unref(packet.get());
        }
    }
    for (int i = 0; i < Sessions; ++i)
        EXPECT_GE(videoPackets[static_cast<size_t>(i)], 20) << "session " << i;
    readers.clear();
}

} // namespace
} // namespace vx::camsim

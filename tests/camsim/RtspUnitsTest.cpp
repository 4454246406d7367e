// The pieces of the simulator's RTSP server on their own: RTP packetization (H.264 FU-A, H.265
// FU, AAC AU headers), the stream addresses, credentials, the SDP, and the H.265 loop.

#include "camsim/AnnexB.h"
#include "camsim/MediaLoops.h"
#include "camsim/OnvifCredentials.h"
#include "camsim/RtpPacketizer.h"
#include "camsim/RtspAuth.h"
#include "camsim/RtspMessage.h"
#include "camsim/RtspSdp.h"

#include <gtest/gtest.h>

namespace vx::camsim {
namespace {

struct RtpPacket {
    uint8_t channel;
    bool marker;
    uint8_t payloadType;
    uint16_t sequence;
    uint32_t timestamp;
    std::vector<uint8_t> payload;
};

std::vector<RtpPacket> splitInterleaved(const std::vector<uint8_t>& bytes)
{
    std::vector<RtpPacket> packets;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        EXPECT_EQ(bytes[at], '$');
        const size_t length = static_cast<size_t>(bytes[at + 2] << 8 | bytes[at + 3]);
        EXPECT_LE(at + 4 + length, bytes.size());
        const uint8_t* p = &bytes[at + 4];
        EXPECT_EQ(p[0], 0x80) << "RTP version 2";
        packets.push_back({bytes[at + 1], (p[1] & 0x80) != 0, static_cast<uint8_t>(p[1] & 0x7F),
                           static_cast<uint16_t>(p[2] << 8 | p[3]),
                           static_cast<uint32_t>(p[4] << 24 | p[5] << 16 | p[6] << 8 | p[7]),
                           std::vector<uint8_t>(p + 12, p + length)});
        at += 4 + length;
    }
    EXPECT_EQ(at, bytes.size());
    return packets;
}

std::vector<uint8_t> unit(std::initializer_list<uint8_t> header, size_t size)
{
    std::vector<uint8_t> nal(header);
    for (size_t i = nal.size(); i < size; ++i)
        nal.push_back(static_cast<uint8_t>(i * 7 + 1));
    return nal;
}

TEST(RtpPacketizer, SmallUnitsAloneLargeOnesInFragmentsThatRebuildThem)
{
    struct Case {
        VideoCodec codec;
        std::vector<uint8_t> small; // a parameter set
        std::vector<uint8_t> large; // a key frame's slice
        size_t fuHeader;            // bytes before the fragment's data
    };
    const Case cases[] = {
        {VideoCodec::H264, unit({0x67, 0x42}, 20), unit({0x65, 0x88}, 3000), 2},
        {VideoCodec::H265, unit({0x40, 0x01}, 24), unit({0x26, 0x01}, 3000), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CodecName(c.codec));
        std::vector<uint8_t> accessUnit{0, 0, 0, 1};
        accessUnit.insert(accessUnit.end(), c.small.begin(), c.small.end());
        accessUnit.insert(accessUnit.end(), {0, 0, 1});
        accessUnit.insert(accessUnit.end(), c.large.begin(), c.large.end());
        ASSERT_EQ(SplitAnnexB(accessUnit).size(), 2u);
        RtpTrack track{2, 96, 0x11223344, 65534};
        std::vector<uint8_t> out;
        AppendVideoAccessUnit(out, track, c.codec, 900, accessUnit);
        const std::vector<RtpPacket> packets = splitInterleaved(out);
        ASSERT_EQ(packets.size(), 4u) << "one single unit, three fragments of at most 1400 bytes";
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].channel, 2);
            EXPECT_EQ(packets[i].payloadType, 96);
            EXPECT_EQ(packets[i].timestamp, 900u);
            EXPECT_EQ(packets[i].sequence, static_cast<uint16_t>(65534 + i)) << "runs on across the wrap";
            EXPECT_EQ(packets[i].marker, i + 1 == packets.size()) << "the marker ends the access unit";
            EXPECT_LE(packets[i].payload.size(), MaxRtpPayload);
        }
        EXPECT_EQ(track.sequence, 2);
        EXPECT_EQ(packets[0].payload, c.small);
        std::vector<uint8_t> rebuilt;
        for (size_t i = 1; i < packets.size(); ++i) {
            const std::vector<uint8_t>& p = packets[i].payload;
            const uint8_t fu = p[c.fuHeader - 1];
            EXPECT_EQ((fu & 0x80) != 0, i == 1) << "start bit";
            EXPECT_EQ((fu & 0x40) != 0, i + 1 == packets.size()) << "end bit";
            if (c.codec == VideoCodec::H264) {
                EXPECT_EQ(p[0], (c.large[0] & 0xE0) | 28) << "FU-A indicator keeps NRI";
                EXPECT_EQ(fu & 0x1F, c.large[0] & 0x1F);
                if (i == 1)
                    rebuilt.push_back(static_cast<uint8_t>((p[0] & 0xE0) | (fu & 0x1F)));
            } else {
                EXPECT_EQ((p[0] >> 1) & 0x3F, 49) << "FU payload header";
                EXPECT_EQ(p[1], c.large[1]) << "layer and temporal id kept";
                EXPECT_EQ(fu & 0x3F, (c.large[0] >> 1) & 0x3F);
                if (i == 1)
                    rebuilt.insert(rebuilt.end(), {static_cast<uint8_t>((p[0] & 0x81) | ((fu & 0x3F) << 1)), p[1]});
            }
            rebuilt.insert(rebuilt.end(), p.begin() + static_cast<long>(c.fuHeader), p.end());
        }
        EXPECT_EQ(rebuilt, c.large);
    }
}

TEST(RtpPacketizer, AacCarriesItsAuHeaderAndG711ItsSamples)
{
    RtpTrack track{2, 97, 1, 10};
    std::vector<uint8_t> out;
    const std::vector<uint8_t> frame(300, 0x21);
    AppendAacAccessUnit(out, track, 2048, frame);
    const std::vector<uint8_t> samples(320, 0xFF);
    track.payloadType = 0;
    AppendPcmuBlock(out, track, 2368, samples);
    const std::vector<RtpPacket> packets = splitInterleaved(out);
    ASSERT_EQ(packets.size(), 2u);
    // AU-headers-length 16 bits, then size 300 in 13 bits and index 0 in 3.
    EXPECT_EQ(std::vector<uint8_t>(packets[0].payload.begin(), packets[0].payload.begin() + 4),
              (std::vector<uint8_t>{0x00, 0x10, 300 >> 5, (300 & 0x1F) << 3}));
    EXPECT_EQ(packets[0].payload.size(), 304u);
    EXPECT_TRUE(packets[0].marker);
    EXPECT_EQ(packets[1].payload, samples);
    EXPECT_EQ(packets[1].timestamp, 2368u);
    EXPECT_EQ(packets[1].sequence, 11);
}

TEST(RtspMessages, StreamAddressesAndRequestHeads)
{
    struct Case {
        const char* url;
        bool valid;
        const char* serial;
        const char* stream;
        const char* track;
    };
    const Case cases[] = {
        {"rtsp://127.0.0.1:554/VX2401000017/main", true, "VX2401000017", "main", ""},
        {"rtsp://127.0.0.1:554/VX2401000017/sub/", true, "VX2401000017", "sub", ""},
        {"rtsp://127.0.0.1:554/VX2401000017/main/track2", true, "VX2401000017", "main", "track2"},
        {"RTSP://127.0.0.1/CAM%20ONE/sub?x=1", true, "CAM ONE", "sub", ""},
        {"rtsp://127.0.0.1:554/VX2401000017", false, "", "", ""},
        {"rtsp://127.0.0.1:554/a/b/c/d", false, "", "", ""},
        {"rtsp://127.0.0.1:554/bad%2/main", false, "", "", ""},
        {"http://127.0.0.1/VX2401000017/main", false, "", "", ""},
        {"*", false, "", "", ""},
    };
    for (const Case& c : cases) {
        RtspTarget target;
        EXPECT_EQ(ParseRtspTarget(c.url, target), c.valid) << c.url;
        if (c.valid) {
            EXPECT_EQ(target.serial, c.serial) << c.url;
            EXPECT_EQ(target.stream, c.stream) << c.url;
            EXPECT_EQ(target.track, c.track) << c.url;
        }
    }
    RtspRequest request;
    ASSERT_TRUE(ParseRtspRequest("SETUP rtsp://h/S/main/track1 RTSP/1.0\r\ncseq: 3\r\nSession: abc;timeout=60\r\n"
                                 "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nContent-Length: 0",
                                 request));
    EXPECT_EQ(request.method, "SETUP");
    EXPECT_EQ(request.cseq, "3");
    EXPECT_EQ(request.session, "abc");
    EXPECT_EQ(request.transport, "RTP/AVP/TCP;unicast;interleaved=0-1");
    EXPECT_FALSE(ParseRtspRequest("GET / HTTP/1.1\r\nHost: x", request)) << "not RTSP";
    EXPECT_FALSE(ParseRtspRequest("OPTIONS * RTSP/1.0\r\nContent-Length: x", request));
    EXPECT_EQ(RtspReplyHead(461, "4", {}, 0), "RTSP/1.0 461 Unsupported Transport\r\nCSeq: 4\r\nServer: camsim\r\n\r\n");
}

TEST(RtspAuth, DigestAndBasicWithTheCamerasCredentialsOnly)
{
    const std::string nonce = "0123abcd";
    const std::string uri = "rtsp://127.0.0.1:554/S/main";
    auto digest = [&](const std::string& user, const std::string& password, const std::string& method,
                      const std::string& withNonce) {
        return "Digest username=\"" + user + "\", realm=\"camsim\", nonce=\"" + withNonce + "\", uri=\"" + uri +
               "\", response=\"" + RtspDigestResponse(user, password, "camsim", withNonce, method, uri) + "\"";
    };
    struct Case {
        const char* what;
        std::string authorization;
        bool accepted;
    };
    const Case cases[] = {
        {"digest", digest("admin", "739105", "DESCRIBE", nonce), true},
        {"digest of another password", digest("admin", "wrong", "DESCRIBE", nonce), false},
        {"digest of another user", digest("guest", "739105", "DESCRIBE", nonce), false},
        {"digest for another method", digest("admin", "739105", "SETUP", nonce), false},
        {"digest to another nonce", digest("admin", "739105", "DESCRIBE", "ffff"), false},
        {"basic", "Basic " + Base64Encode("admin:739105"), true},
        {"basic with another password", "Basic " + Base64Encode("admin:739106"), false},
        {"basic that is no Base64", "Basic ***", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtspAuthorized(c.authorization, "DESCRIBE", "admin", "739105", nonce), c.accepted) << c.what;
    EXPECT_EQ(RtspDigestChallenge(nonce), "Digest realm=\"camsim\", nonce=\"0123abcd\"");
}

TEST(RtspSdp, H265LoopAndItsDescriptionAndTheUnusableOne)
{
    VideoLoopSpec spec;
    spec.codec = VideoCodec::H265;
    spec.width = 192;
    spec.height = 108;
    spec.frames = 8;
    spec.keyInterval = 4;
    spec.address = "192.168.1.50";
    VideoLoop loop;
    std::string error;
    ASSERT_TRUE(EncodeVideoLoop(spec, loop, error)) << error;
    ASSERT_EQ(loop.frames.size(), 8u);
    for (size_t i = 0; i < loop.frames.size(); ++i)
        EXPECT_EQ(loop.frames[i].key, i % 4 == 0) << i;
    ASSERT_EQ(loop.parameterSets.size(), 3u);
    EXPECT_EQ(H265NalType(loop.parameterSets[0]), 32);
    EXPECT_EQ(H265NalType(loop.parameterSets[1]), 33);
    EXPECT_EQ(H265NalType(loop.parameterSets[2]), 34);

    SdpInput input;
    input.video = &loop;
    input.audio = AudioCodec::Pcmu;
    input.host = "127.0.0.1";
    const std::string sdp = BuildSdp(input);
    EXPECT_NE(sdp.find("a=rtpmap:96 H265/90000\r\n"), std::string::npos) << sdp;
    const std::string vps = "sprop-vps=" + Base64Encode(std::string(loop.parameterSets[0].begin(), loop.parameterSets[0].end()));
    EXPECT_NE(sdp.find(vps), std::string::npos) << sdp;
    EXPECT_NE(sdp.find("m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:track2\r\n"), std::string::npos) << sdp;
    input.unusable = true;
    const std::string broken = BuildSdp(input);
    EXPECT_EQ(broken.find("a=rtpmap"), std::string::npos) << broken;
    EXPECT_EQ(broken.find("m=audio"), std::string::npos) << broken;
    EXPECT_NE(broken.find("m=video"), std::string::npos) << broken;
}

} // namespace
} // namespace vx::camsim

// The wire codec shared by the SDK and the simulator.

#include "sdk/netsdk/wire/Datagram.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/LabInfo.h"
#include "sdk/netsdk/wire/Messages.h"
#include "sdk/netsdk/wire/Sha256.h"

#include <gtest/gtest.h>

#include <random>

namespace vx::netsdk::wire {
namespace {

std::string hex(const std::array<uint8_t, 32>& digest)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out.push_back(d[b >> 4]);
        out.push_back(d[b & 15]);
    }
    return out;
}

TEST(Sha256, KnownVectors)
{
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        Sha256 whole;
        whole.update(c.input.data(), c.input.size());
        EXPECT_EQ(hex(whole.finish()), c.digest) << c.input.size();
        Sha256 pieces; // odd-sized pieces cross block boundaries
        for (size_t i = 0; i < c.input.size(); i += 37)
            pieces.update(c.input.data() + i, std::min<size_t>(37, c.input.size() - i));
        EXPECT_EQ(hex(pieces.finish()), c.digest);
    }
}

TEST(LoginDigest, DependsOnEveryInput)
{
    Nonce a{}, b{};
    b[0] = 1;
    const Digest base = LoginDigest(a, a, "admin", "739105");
    EXPECT_NE(base, LoginDigest(b, a, "admin", "739105"));
    EXPECT_NE(base, LoginDigest(a, b, "admin", "739105"));
    EXPECT_NE(base, LoginDigest(a, a, "admin1", "739105"));
    EXPECT_NE(base, LoginDigest(a, a, "admin", "739106"));
    EXPECT_NE(LoginDigest(a, a, "ab", "c"), LoginDigest(a, a, "a", "bc")) << "the zero byte separates the two";
}

TEST(FrameReader, FramesSurviveAnySplitOfTheStream)
{
    std::vector<uint8_t> stream;
    Request request{1012, CallKind::SystemControl, "RESPONSE_PARAM"};
    Reply reply{ReplyCodeFor(325, false), "<RESPONSE_PARAM Code=\"325\" Result=\"-1\" />"};
    AppendFrame(stream, FrameType::Request, 7, Encode(request));
    AppendFrame(stream, FrameType::KeepAlive, 8, {});
    AppendFrame(stream, FrameType::Reply, 9, Encode(reply));
    std::mt19937 rng(42);
    for (int round = 0; round < 200; ++round) {
        FrameReader reader;
        std::vector<Frame> frames;
        size_t at = 0;
        while (at < stream.size()) {
            const size_t n = std::min<size_t>(1 + rng() % 40, stream.size() - at);
            ASSERT_TRUE(reader.append(stream.data() + at, n));
            at += n;
            Frame f;
            while (reader.next(f) == FrameReader::Result::Frame)
                frames.push_back(f);
        }
        ASSERT_EQ(frames.size(), 3u);
        Request r;
        ASSERT_TRUE(Decode(frames[0].payload, r));
        EXPECT_EQ(r.code, 1012);
        EXPECT_EQ(r.text, "RESPONSE_PARAM");
        EXPECT_EQ(frames[1].type, FrameType::KeepAlive);
        EXPECT_EQ(frames[1].sequence, 8u);
        Reply p;
        ASSERT_TRUE(Decode(frames[2].payload, p));
        EXPECT_EQ(p.replyCode, 0x80000000u | 325u);
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(FrameReader, BadHeadersBreakTheStreamBeforeAnyPayloadIsBuffered)
{
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"magic", 0, 'X'},
        {"unknown type", 4, 0x77},
        {"reserved flags", 6, 1},
        {"keep-alive with a payload", 12, 1},
        {"length above the type's limit", 15, 0x10},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> frame;
        AppendFrame(frame, FrameType::KeepAlive, 0, {});
        frame[c.offset] = c.value;
        FrameReader reader;
        ASSERT_TRUE(reader.append(frame.data(), frame.size()));
        Frame f;
        EXPECT_EQ(reader.next(f), FrameReader::Result::Bad) << c.what;
        EXPECT_EQ(reader.room(), 0u) << c.what;
        EXPECT_FALSE(reader.append(frame.data(), 1));
    }
}

TEST(Messages, DecodersRefuseTrailingShortAndOversizedPayloads)
{
    std::vector<uint8_t> login = Encode(LoginRequest{"admin", {}, {}});
    LoginRequest decoded;
    EXPECT_TRUE(Decode(login, decoded));
    std::vector<uint8_t> longer = login;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer, decoded)) << "trailing byte";
    EXPECT_FALSE(Decode(std::span(login).first(login.size() - 1), decoded)) << "short";
    EXPECT_FALSE(Decode(Encode(LoginRequest{std::string(64, 'u'), {}, {}}), decoded)) << "user name too long";
    EXPECT_FALSE(Decode(Encode(LoginRequest{std::string("ad\0min", 6), {}, {}}), decoded)) << "zero inside a text";

    Request request;
    std::vector<uint8_t> badCall = Encode(Request{1, CallKind::GetConfig, ""});
    badCall[4] = 9;
    EXPECT_FALSE(Decode(badCall, request));
    LoginResult result;
    std::vector<uint8_t> badStatus = Encode(LoginResult{});
    badStatus[0] = 3;
    EXPECT_FALSE(Decode(badStatus, result));
    Hello hello;
    std::vector<uint8_t> badVersion = Encode(Hello{});
    badVersion[0] = 2;
    EXPECT_FALSE(Decode(badVersion, hello));
}

TEST(Datagrams, RoundTripAndStrictChecks)
{
    ProbeAnswer answer;
    answer.localAddress = 0xC0A80103;
    answer.device = {"SN1", "IPC", "00:11:22:33:44:55", "192.168.1.10", "255.255.255.0", "192.168.1.1", "CID", 8000,
                     7, 0xFF, 1};
    const std::vector<uint8_t> bytes = EncodeDatagram(99, answer);
    DatagramHeader header;
    std::span<const uint8_t> payload;
    ASSERT_TRUE(DecodeDatagramHeader(bytes, header, payload));
    EXPECT_EQ(header.type, DatagramType::ProbeAnswer);
    EXPECT_EQ(header.transaction, 99u);
    ProbeAnswer back;
    ASSERT_TRUE(Decode(payload, back));
    EXPECT_EQ(back.device.ipAddress, "192.168.1.10");
    EXPECT_EQ(back.device.allNetMarker, 0xFF);
    EXPECT_EQ(back.device.playValue, 7);

    std::vector<uint8_t> extra = bytes;
    extra.push_back(0);
    EXPECT_FALSE(DecodeDatagramHeader(extra, header, payload)) << "length field must match the datagram";
    answer.device.ipAddress = "192.168.1.300";
    const std::vector<uint8_t> badAddress = EncodeDatagram(1, answer);
    ASSERT_TRUE(DecodeDatagramHeader(badAddress, header, payload));
    EXPECT_FALSE(Decode(payload, back)) << "an address that is not one";
    answer.device.ipAddress = "192.168.1.10";
    answer.device.port = 70000;
    const std::vector<uint8_t> badPort = EncodeDatagram(1, answer);
    ASSERT_TRUE(DecodeDatagramHeader(badPort, header, payload));
    EXPECT_FALSE(Decode(payload, back));
    EXPECT_FALSE(DecodeDatagramHeader(std::vector<uint8_t>(MaxDatagramSize + 1, 0), header, payload));
}

TEST(LabInfo, FormatAndParseAgreeAndJunkIsRefused)
{
    LabNetwork network;
    network.localHostAddress = "192.168.1.3";
    network.adapters.push_back({"eth0", "Realtek \xc4\xe3", {{"192.168.1.3", "255.255.255.0"}}, {"192.168.1.1"}});
    LabNetwork back;
    ASSERT_TRUE(ParseLabInfo(FormatLabInfo(network), back));
    ASSERT_EQ(back.adapters.size(), 1u);
    EXPECT_EQ(back.adapters[0].description, "Realtek \xc4\xe3");
    EXPECT_EQ(back.adapters[0].addresses[0].mask, "255.255.255.0");
    EXPECT_EQ(back.localHostAddress, "192.168.1.3");

    const char* junk[] = {
        "adapter\teth0\tx\n",                                   // no localhost line
        "localhost\t1.2.3.4\naddress\t1.2.3.4\t255.0.0.0\n",   // address before any adapter
        "localhost\t1.2.3.400\n",                              // not an address
        "localhost\t1.2.3.4\nadapter\teth0\n",                 // missing field
        "localhost\t1.2.3.4\nsomething\telse\n",               // unknown line
    };
    for (const char* text : junk)
        EXPECT_FALSE(ParseLabInfo(text, back)) << text;
    std::string many = "localhost\t1.2.3.4\n";
    for (int i = 0; i < 40; ++i)
        many += "adapter\ta" + std::to_string(i) + "\td\n";
    EXPECT_FALSE(ParseLabInfo(many, back)) << "more adapters than allowed";
}

} // namespace
} // namespace vx::netsdk::wire

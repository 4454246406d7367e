// The wire codec shared by the SDK and the simulator.

#include "sdk/netsdk/wire/Datagram.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/LabInfo.h"
#include "sdk/netsdk/wire/Messages.h"
#include "sdk/netsdk/wire/Sha256.h"
#include "sdk/netsdk/wire/StreamMessages.h"

#include <gtest/gtest.h>

#include <random>

namespace vx::netsdk::wire {
namespace {

// Turns the 32-byte digest into 64 lowercase hex characters, high nibble first, so it can be
// compared with the text digests below; for example, the byte 0xba becomes "b" then "a".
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
    // Each input is hashed twice, once in a single update and once in many small updates, and both
    // must give the same digest.
    for (const Case& c : cases) {
        Sha256 whole;
        whole.update(c.input.data(), c.input.size());
        EXPECT_EQ(hex(whole.finish()), c.digest) << c.input.size();
        Sha256 pieces; // odd-sized pieces cross block boundaries
        // The last piece is clipped to what is left. The one-million-byte input gives 27027 pieces
        // of 37 bytes and a final piece of 1. The 56-byte input gives pieces of 37 and 19. The
        // empty input makes no update call at all and must still give the empty-input digest.
        for (size_t i = 0; i < c.input.size(); i += 37)
            pieces.update(c.input.data() + i, std::min<size_t>(37, c.input.size() - i));
        EXPECT_EQ(hex(pieces.finish()), c.digest);
    }
}

TEST(LoginDigest, DependsOnEveryInput)
{
    // a and b differ only in their first byte, so each comparison below changes exactly one input
    // against base.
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
    // Three frames of different types are laid back to back in one byte stream. Each round feeds
    // that stream to a fresh reader in random slices.
    std::vector<uint8_t> stream;
    Request request{1012, CallKind::SystemControl, "RESPONSE_PARAM"};
    Reply reply{ReplyCodeFor(325, false), "<RESPONSE_PARAM Code=\"325\" Result=\"-1\" />"};
    AppendFrame(stream, FrameType::Request, 7, Encode(request));
    AppendFrame(stream, FrameType::KeepAlive, 8, {});
    AppendFrame(stream, FrameType::Reply, 9, Encode(reply));
    // A fixed seed keeps the 200 rounds of slicing the same on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(42);
    for (int round = 0; round < 200; ++round) {
        FrameReader reader;
        std::vector<Frame> frames;
        size_t at = 0;
        while (at < stream.size()) {
            // Each slice is 1 to 40 bytes, clipped to what remains. Slices this small split
            // headers as well as payloads.
            const size_t n = std::min<size_t>(1 + rng() % 40, stream.size() - at);
            ASSERT_TRUE(reader.append(stream.data() + at, n));
            at += n;
            Frame f;
            // One append may complete several frames or none, so the reader is drained until next
            // stops returning Frame.
            while (reader.next(f) == FrameReader::Result::Frame)
                frames.push_back(f);
        }
        // Three frames go in and exactly three must come out, however the stream was sliced.
        ASSERT_EQ(frames.size(), 3u);
        Request r;
        ASSERT_TRUE(Decode(frames[0].payload, r));
        EXPECT_EQ(r.code, 1012);
        EXPECT_EQ(r.text, "RESPONSE_PARAM");
        EXPECT_EQ(frames[1].type, FrameType::KeepAlive);
        EXPECT_EQ(frames[1].sequence, 8u);
        Reply p;
        ASSERT_TRUE(Decode(frames[2].payload, p));
        // ReplyCodeFor(325, false) must come back as 325 with the top bit set, which is
        // 0x80000145.
        EXPECT_EQ(p.replyCode, 0x80000000u | 325u);
        // After the last frame, no partial bytes may remain buffered in the reader.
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
    // Each case starts from a valid keep-alive frame with no payload and overwrites one header
    // byte at the given offset with the given value.
    for (const Case& c : cases) {
        std::vector<uint8_t> frame;
        AppendFrame(frame, FrameType::KeepAlive, 0, {});
        frame[c.offset] = c.value;
        FrameReader reader;
        ASSERT_TRUE(reader.append(frame.data(), frame.size()));
        Frame f;
        // The frame holds only a header. So in the cases whose changed length announces a payload,
        // getting Bad here, rather than a wait for more bytes, shows the reader refuses on the
        // header alone.
        EXPECT_EQ(reader.next(f), FrameReader::Result::Bad) << c.what;
        // Once Bad, the reader offers no room and refuses further appends, so a broken stream
        // cannot resume.
        EXPECT_EQ(reader.room(), 0u) << c.what;
        EXPECT_FALSE(reader.append(frame.data(), 1));
    }
}

TEST(FrameReader, AReaderLimitedToSomeTypesRefusesTheOthersAndBuffersLittle)
{
    // The reader below is limited to these three frame types.
    const FrameType opening[] = {FrameType::Hello, FrameType::LabInfoRequest, FrameType::ControlCommand};
    struct Case {
        const char* what;
        FrameType type;
        uint32_t length;
        FrameReader::Result expected;
    } cases[] = {
        {"hello", FrameType::Hello, HelloSize, FrameReader::Result::Frame},
        {"control command", FrameType::ControlCommand, 12, FrameReader::Result::Frame},
        {"control answer announcing 512 KiB", FrameType::ControlAnswer, 512 * 1024, FrameReader::Result::Bad},
        {"file chunk announcing 256 KiB", FrameType::FileChunk, 256 * 1024, FrameReader::Result::Bad},
        {"request", FrameType::Request, 10, FrameReader::Result::Bad},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> frame;
        AppendFrame(frame, c.type, 0, std::vector<uint8_t>(c.length, 0));
        FrameReader reader;
        reader.acceptOnly(opening);
        // While limited, the reader offers room for at most one header plus the largest control
        // command. A peer therefore cannot make it buffer a large payload of a type it will
        // refuse.
        EXPECT_LE(reader.room(), FrameHeaderSize + MaxControlCommandSize) << c.what;
        // Only as many bytes as the reader has room for are appended. The 512 KiB and 256 KiB
        // frames are cut short, so their verdict must come from the header.
        ASSERT_TRUE(reader.append(frame.data(), std::min(frame.size(), reader.room()))) << c.what;
        Frame f;
        // A type outside the list is Bad even when its length is small, as the 10-byte request
        // shows.
        EXPECT_EQ(reader.next(f), c.expected) << c.what;
    }
    // Every type again once the list is empty.
    FrameReader reader;
    reader.acceptOnly(opening);
    // An empty list lifts the limit rather than refusing everything: a Reply frame is then
    // accepted, and room grows back to a header plus MaxFramePayload.
    reader.acceptOnly({});
    std::vector<uint8_t> reply;
    AppendFrame(reply, FrameType::Reply, 0, std::vector<uint8_t>(8, 0));
    ASSERT_TRUE(reader.append(reply.data(), reply.size()));
    Frame f;
    EXPECT_EQ(reader.next(f), FrameReader::Result::Frame);
    EXPECT_EQ(reader.room(), FrameHeaderSize + MaxFramePayload);
}

TEST(Messages, DecodersRefuseTrailingShortAndOversizedPayloads)
{
    // A valid encoded login request serves as the base for the malformed variants below.
    std::vector<uint8_t> login = Encode(LoginRequest{"admin", {}, {}});
    LoginRequest decoded;
    EXPECT_TRUE(Decode(login, decoded));
    std::vector<uint8_t> longer = login;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer, decoded)) << "trailing byte";
    // Dropping the last byte must fail, so the decoder checks that every field is present rather
    // than leaving one unset.
    EXPECT_FALSE(Decode(std::span(login).first(login.size() - 1), decoded)) << "short";
    // The encoder still produces the 64-character name, so this refusal shows that Decode enforces
    // the length limit itself.
    EXPECT_FALSE(Decode(Encode(LoginRequest{std::string(64, 'u'), {}, {}}), decoded)) << "user name too long";
    EXPECT_FALSE(Decode(Encode(LoginRequest{std::string("ad\0min", 6), {}, {}}), decoded)) << "zero inside a text";

    Request request;
    std::vector<uint8_t> badCall = Encode(Request{1, CallKind::GetConfig, ""});
    // Byte 4 is overwritten with 9, and decoding must refuse the changed value instead of storing
    // it.
    badCall[4] = 9;
    EXPECT_FALSE(Decode(badCall, request));
    LoginResult result;
    std::vector<uint8_t> badStatus = Encode(LoginResult{});
    // In the same way, byte 0 of a default LoginResult set to 3, and byte 0 of a default Hello set
    // to 2, must each be refused.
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
    // 99 is the transaction number, and the header must return it unchanged.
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
    // One part of this address is above 255. The datagram header still decodes, and only the
    // payload decoder refuses it.
    answer.device.ipAddress = "192.168.1.300";
    const std::vector<uint8_t> badAddress = EncodeDatagram(1, answer);
    ASSERT_TRUE(DecodeDatagramHeader(badAddress, header, payload));
    EXPECT_FALSE(Decode(payload, back)) << "an address that is not one";
    answer.device.ipAddress = "192.168.1.10";
    // 70000 is above the largest port number, 65535, and the payload decoder must refuse it.
    answer.device.port = 70000;
    const std::vector<uint8_t> badPort = EncodeDatagram(1, answer);
    ASSERT_TRUE(DecodeDatagramHeader(badPort, header, payload));
    EXPECT_FALSE(Decode(payload, back));
    // A buffer one byte longer than MaxDatagramSize is refused by the header decoder itself,
    // whatever its bytes are.
    EXPECT_FALSE(DecodeDatagramHeader(std::vector<uint8_t>(MaxDatagramSize + 1, 0), header, payload));
}

TEST(LabInfo, FormatAndParseAgreeAndJunkIsRefused)
{
    LabNetwork network;
    network.localHostAddress = "192.168.1.3";
    // The description holds bytes above 0x7F, and the format-and-parse round trip must return them
    // byte for byte.
    network.adapters.push_back({"eth0", "Realtek \xc4\xe3", {{"192.168.1.3", "255.255.255.0"}}, {"192.168.1.1"}});
    LabNetwork back;
    ASSERT_TRUE(ParseLabInfo(FormatLabInfo(network), back));
    ASSERT_EQ(back.adapters.size(), 1u);
    EXPECT_EQ(back.adapters[0].description, "Realtek \xc4\xe3");
    EXPECT_EQ(back.adapters[0].addresses[0].mask, "255.255.255.0");
    EXPECT_EQ(back.localHostAddress, "192.168.1.3");

    // Each text breaks the one rule named beside it, and ParseLabInfo must then refuse the whole
    // text.
    const char* junk[] = {
        "adapter\teth0\tx\n",                                   // no localhost line
        "localhost\t1.2.3.4\naddress\t1.2.3.4\t255.0.0.0\n",   // address before any adapter
        "localhost\t1.2.3.400\n",                              // not an address
        "localhost\t1.2.3.4\nadapter\teth0\n",                 // missing field
        "localhost\t1.2.3.4\nsomething\telse\n",               // unknown line
    };
    for (const char* text : junk)
        EXPECT_FALSE(ParseLabInfo(text, back)) << text;
    // One localhost line and 40 adapter lines, each with a name and a description but no address
    // lines.
    std::string many = "localhost\t1.2.3.4\n";
    for (int i = 0; i < 40; ++i)
        many += "adapter\ta" + std::to_string(i) + "\td\n";
    EXPECT_FALSE(ParseLabInfo(many, back)) << "more adapters than allowed";
}

// Every truncation and every extension of a valid payload is refused. A chunk or a block takes
// the rest of its payload as data: there only cuts into its fields and its first data byte fail.
template <typename Message>
void expectExactPayload(const std::vector<uint8_t>& payload, const char* what)
{
    // FileChunk and StreamBlock end in data of any length, so only their fixed part can be tested
    // by cutting.
    constexpr bool withData = std::is_same_v<Message, FileChunk> || std::is_same_v<Message, StreamBlock>;
    // For a chunk with 5 data bytes, the cuts run from 0 up to FileChunkHeaderSize, and the last
    // of them leaves the header with no data. Longer cuts would be valid chunks with less data, so
    // they are not tried.
    const size_t fixed = !withData ? payload.size()
                         : std::is_same_v<Message, FileChunk> ? FileChunkHeaderSize + 1
                                                              : StreamBlockHeaderSize + 1;
    Message m;
    ASSERT_TRUE(Decode(payload, m)) << what;
    for (size_t cut = 0; cut < fixed; ++cut) {
        EXPECT_FALSE(Decode(std::span(payload).first(cut), m)) << what << " cut to " << cut;
    }
    std::vector<uint8_t> longer = payload;
    longer.push_back(0);
    // An extra byte on a chunk or a block would just be one more data byte, so only the other
    // messages get this check.
    if (!withData) {
        EXPECT_FALSE(Decode(longer, m)) << what << " with a byte more";
    }
}

TEST(FileMessages, RoundTripAndRefuseBadFields)
{
    FileBegin begin{7, FileKind::Firmware, 123456, "new.bin"};
    FileBegin b2;
    ASSERT_TRUE(Decode(Encode(begin), b2));
    EXPECT_EQ(b2.transfer, 7u);
    EXPECT_EQ(b2.kind, FileKind::Firmware);
    EXPECT_EQ(b2.size, 123456u);
    EXPECT_EQ(b2.name, "new.bin");
    expectExactPayload<FileBegin>(Encode(begin), "begin");
    // Encode writes each of these as given, so every refusal below comes from checks inside
    // Decode.
    const FileBegin bad[] = {
        {1, FileKind::Config, 0, "x"},                        // empty file
        {1, FileKind::Config, MaxConfigFileBytes + 1, "x"},   // larger than its kind allows
        {1, static_cast<FileKind>(9), 10, "x"},                // unknown kind
    };
    for (const FileBegin& m : bad) {
        EXPECT_FALSE(Decode(Encode(m), b2)) << m.size;
    }

    std::vector<uint8_t> frame;
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    // Writes the frame header and the chunk header for 5 data bytes at offset 4096, and returns
    // room for the data. The data is copied into that room before the frame is given to the
    // reader.
    std::span<uint8_t> room = AppendFileChunkFrame(frame, 3, 4096, static_cast<uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), room.begin());
    FrameReader reader;
    ASSERT_TRUE(reader.append(frame.data(), frame.size()));
    Frame f;
    ASSERT_EQ(reader.next(f), FrameReader::Result::Frame);
    ASSERT_EQ(f.type, FrameType::FileChunk);
    FileChunk chunk;
    ASSERT_TRUE(Decode(f.payload, chunk));
    EXPECT_EQ(chunk.transfer, 3u);
    EXPECT_EQ(chunk.offset, 4096u);
    EXPECT_EQ(std::vector<uint8_t>(chunk.data.begin(), chunk.data.end()), data);
    expectExactPayload<FileChunk>(f.payload, "chunk");
    EXPECT_FALSE(Decode(std::span(f.payload).first(FileChunkHeaderSize), chunk)) << "a chunk without data";

    expectExactPayload<FileAnswer>(Encode(FileAnswer{1, FileAnswerStatus::Refused}), "answer");
    expectExactPayload<FileProgress>(Encode(FileProgress{1, 10}), "progress");
    expectExactPayload<FileResult>(Encode(FileResult{1, FileResultStatus::Failed}), "result");
    FileAnswer answer;
    // Status values outside the enums, 3 for an answer and 2 for a result, are refused.
    EXPECT_FALSE(Decode(Encode(FileAnswer{1, static_cast<FileAnswerStatus>(3)}), answer));
    FileResult result;
    EXPECT_FALSE(Decode(Encode(FileResult{1, static_cast<FileResultStatus>(2)}), result));
}

TEST(StreamMessages, RoundTripAndRefuseBadFields)
{
    StreamHeader header;
    header.stream = 0;
    header.hasVideo = true;
    header.video.width = 1280;
    header.video.height = 720;
    header.video.keyInterval = 50;
    header.video.config = {0, 0, 0, 1, 0x67, 0, 0, 0, 1, 0x68};
    header.hasAudio = true;
    StreamHeader h2;
    ASSERT_TRUE(Decode(Encode(header), h2));
    EXPECT_EQ(h2.video.width, 1280);
    EXPECT_EQ(h2.video.config, header.video.config);
    // samplesPerBlock is never set here, so 320 is the value a default StreamHeader carries, and
    // the round trip must keep it.
    EXPECT_EQ(h2.audio.samplesPerBlock, 320u);
    expectExactPayload<StreamHeader>(Encode(header), "header");
    // With audio off, the encoded payload changes, so its exact length is checked as a separate
    // case.
    header.hasAudio = false;
    expectExactPayload<StreamHeader>(Encode(header), "header without audio");

    StreamHeader zeroWidth = header;
    zeroWidth.video.width = 0;
    EXPECT_FALSE(Decode(Encode(zeroWidth), h2));
    StreamHeader unprintable = header;
    // A zero byte in the codec name counts as unprintable and is refused.
    unprintable.video.codec = {'H', '2', '6', '\0'};
    EXPECT_FALSE(Decode(Encode(unprintable), h2));
    StreamHeader longConfig = header;
    // The codec configuration is one byte over MaxCodecConfigBytes.
    longConfig.video.config.assign(MaxCodecConfigBytes + 1, 1);
    EXPECT_FALSE(Decode(Encode(longConfig), h2));

    std::vector<uint8_t> frame;
    const std::vector<uint8_t> unit = {0, 0, 0, 1, 0x65, 9, 9};
    AppendStreamBlockFrame(frame, BlockKind::Video, BlockKeyFrame, 1234567, unit);
    // The block payload is the frame without its first FrameHeaderSize bytes.
    const std::vector<uint8_t> payload(frame.begin() + FrameHeaderSize, frame.end());
    StreamBlock block;
    ASSERT_TRUE(Decode(payload, block));
    EXPECT_EQ(block.kind, BlockKind::Video);
    EXPECT_EQ(block.flags, BlockKeyFrame);
    EXPECT_EQ(block.timestampUs, 1234567u);
    EXPECT_EQ(std::vector<uint8_t>(block.data.begin(), block.data.end()), unit);
    expectExactPayload<StreamBlock>(payload, "block");
    std::vector<uint8_t> badKind = payload;
    // Byte 0 holds the block kind, and 2 is not a kind the decoder accepts.
    badKind[0] = 2;
    EXPECT_FALSE(Decode(badKind, block));
    std::vector<uint8_t> keyAudio = payload;
    keyAudio[0] = 1; // an audio block cannot be a key frame
    EXPECT_FALSE(Decode(keyAudio, block));
    std::vector<uint8_t> unknownFlag = payload;
    // Byte 1 holds the flags, and bit 0x02 is not one the decoder accepts.
    unknownFlag[1] = 0x02;
    EXPECT_FALSE(Decode(unknownFlag, block));

    // The remaining fixed-size messages get the same exact-length check.
    expectExactPayload<StreamOpen>(Encode(StreamOpen{1, 5, 1}), "open");
    expectExactPayload<StreamEnd>(Encode(StreamEnd{StreamEnd::NoSuchStream}), "end");
}

TEST(FrameReader, NewFrameTypesHaveTheirLimits)
{
    struct Case {
        FrameType type;
        uint32_t limit;
    } cases[] = {{FrameType::FileChunk, MaxFileChunkSize}, {FrameType::StreamBlock, MaxStreamBlockSize},
                 {FrameType::StreamHeader, MaxStreamHeaderSize}, {FrameType::FileProgress, FileProgressSize}};
    // Each of these types has its own limit. It must equal the named constant and must not be
    // above MaxFramePayload.
    for (const Case& c : cases) {
        uint32_t limit = 0;
        ASSERT_TRUE(FramePayloadLimit(static_cast<uint16_t>(c.type), limit));
        EXPECT_EQ(limit, c.limit);
        EXPECT_LE(limit, MaxFramePayload);
    }
    uint32_t limit = 0;
    EXPECT_FALSE(FramePayloadLimit(0x0200, limit)) << "the upgrade range has no frames of its own";
}

} // namespace
} // namespace vx::netsdk::wire

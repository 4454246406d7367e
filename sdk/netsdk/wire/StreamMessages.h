#pragma once
// Payloads of the live-stream frames (docs/protocol.md, "Live streams"). A stream has its own
// connection: after the login the SDK opens one stream of the camera; the camera answers with
// the stream's description, then sends video and audio blocks until the connection closes.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::netsdk::wire {

constexpr size_t MaxCodecConfigBytes = 508; // fits the video description of the SDK's header
constexpr uint32_t MaxBlockBytes = 512 * 1024;

constexpr uint32_t StreamOpenSize = 12;
constexpr uint32_t MaxStreamHeaderSize = 8 + 20 + 2 + MaxCodecConfigBytes + 16;
constexpr uint32_t StreamBlockHeaderSize = 12;
constexpr uint32_t MaxStreamBlockSize = StreamBlockHeaderSize + MaxBlockBytes;
constexpr uint32_t StreamEndSize = 4;

using FourCc = std::array<char, 4>;

struct StreamOpen {
    uint32_t stream = 0; // 0 main, 1 sub
    int32_t playValue = 0;
    int32_t constant = 1;
};

struct VideoFormat {
    FourCc codec{'H', '2', '6', '4'};
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t frameRateNum = 25;
    uint16_t frameRateDen = 1;
    uint32_t bitRate = 0;     // bits per second, approximate
    uint16_t keyInterval = 0; // frames from one key frame to the next
    std::vector<uint8_t> config; // codec configuration (H.264: SPS and PPS, Annex B)
};

struct AudioFormat {
    FourCc codec{'P', 'C', 'M', 'U'};
    uint32_t sampleRate = 8000;
    uint16_t channels = 1;
    uint16_t bitsPerSample = 8;
    uint32_t samplesPerBlock = 320;
};

struct StreamHeader {
    uint32_t stream = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    VideoFormat video; // on the wire only when hasVideo
    AudioFormat audio; // on the wire only when hasAudio
};

enum class BlockKind : uint8_t { Video = 0, Audio = 1 };
constexpr uint8_t BlockKeyFrame = 0x01;

// Decoded in place: data points into the frame's payload.
struct StreamBlock {
    BlockKind kind = BlockKind::Video;
    uint8_t flags = 0;          // BlockKeyFrame for a video block that starts a group
    uint64_t timestampUs = 0;   // from the start of the stream
    std::span<const uint8_t> data; // 1 .. MaxBlockBytes
};

struct StreamEnd {
    enum Reason : uint32_t { NoSuchStream = 1, Unavailable = 2 };
    uint32_t reason = 0;
};

std::vector<uint8_t> Encode(const StreamOpen& m);
std::vector<uint8_t> Encode(const StreamHeader& m);
std::vector<uint8_t> Encode(const StreamEnd& m);
// Appends a whole StreamBlock frame without an intermediate payload copy.
void AppendStreamBlockFrame(std::vector<uint8_t>& out, BlockKind kind, uint8_t flags, uint64_t timestampUs,
                            std::span<const uint8_t> data);

bool Decode(std::span<const uint8_t> payload, StreamOpen& m);
bool Decode(std::span<const uint8_t> payload, StreamHeader& m);
bool Decode(std::span<const uint8_t> payload, StreamBlock& m);
bool Decode(std::span<const uint8_t> payload, StreamEnd& m);

} // namespace vx::netsdk::wire

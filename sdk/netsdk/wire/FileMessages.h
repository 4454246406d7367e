#pragma once
// Payloads of the file-transfer frames (docs/protocol.md, "File transfers"): the SDK announces a
// file, the camera accepts or refuses it, the SDK sends it in chunks at increasing offsets, the
// camera confirms what it has taken and finally reports the file stored or failed. Firmware
// packages travel the same way; the camera's verdict on a package follows as reply 1009.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::netsdk::wire {

enum class FileKind : uint16_t { Config = 1, Audio = 2, Firmware = 3 };

constexpr size_t MaxFileNameBytes = 255;
constexpr uint32_t MaxChunkBytes = 256 * 1024;
// Largest file of each kind that a camera is asked to take.
constexpr uint32_t MaxConfigFileBytes = 1u << 20;
constexpr uint32_t MaxAudioFileBytes = 16u << 20;
constexpr uint32_t MaxFirmwareFileBytes = 512u << 20;
uint32_t MaxFileBytes(FileKind kind);

constexpr uint32_t MaxFileBeginSize = 12 + 2 + MaxFileNameBytes;
constexpr uint32_t FileAnswerSize = 8;
constexpr uint32_t FileChunkHeaderSize = 8;
constexpr uint32_t MaxFileChunkSize = FileChunkHeaderSize + MaxChunkBytes;
constexpr uint32_t FileProgressSize = 8;
constexpr uint32_t FileResultSize = 8;

struct FileBegin {
    uint32_t transfer = 0; // chosen by the SDK, echoed in every frame of the transfer
    FileKind kind = FileKind::Config;
    uint32_t size = 0;     // 1 .. MaxFileBytes(kind)
    std::string name;      // base name of the file, informational
};

enum class FileAnswerStatus : uint32_t {
    Accepted = 0,
    Refused = 1,  // the camera takes no file now
    TooLarge = 2, // more than the camera can store
};

struct FileAnswer {
    uint32_t transfer = 0;
    FileAnswerStatus status = FileAnswerStatus::Accepted;
};

// Decoded in place: data points into the frame's payload.
struct FileChunk {
    uint32_t transfer = 0;
    uint32_t offset = 0;
    std::span<const uint8_t> data; // 1 .. MaxChunkBytes
};

struct FileProgress {
    uint32_t transfer = 0;
    uint32_t received = 0; // bytes the camera has taken so far
};

enum class FileResultStatus : uint32_t { Stored = 0, Failed = 1 };

struct FileResult {
    uint32_t transfer = 0;
    FileResultStatus status = FileResultStatus::Stored;
};

std::vector<uint8_t> Encode(const FileBegin& m);
std::vector<uint8_t> Encode(const FileAnswer& m);
std::vector<uint8_t> Encode(const FileProgress& m);
std::vector<uint8_t> Encode(const FileResult& m);
// Appends a whole FileChunk frame of `size` data bytes and returns where the data goes, so the
// sender reads the file straight into the frame.
std::span<uint8_t> AppendFileChunkFrame(std::vector<uint8_t>& out, uint32_t transfer, uint32_t offset, uint32_t size);

bool Decode(std::span<const uint8_t> payload, FileBegin& m);
bool Decode(std::span<const uint8_t> payload, FileAnswer& m);
bool Decode(std::span<const uint8_t> payload, FileChunk& m);
bool Decode(std::span<const uint8_t> payload, FileProgress& m);
bool Decode(std::span<const uint8_t> payload, FileResult& m);

} // namespace vx::netsdk::wire

#pragma once
// The read-back of an upload: once a camera has confirmed that it stored the file, the
// command worker reads the stored file's description back (its kind, size and CRC-32, read
// codes ReadStoredConfigFile / ReadStoredAudioFile) and compares it with the file that was
// sent. The window's 20 s timer then records the outcome: verified, or a failure naming
// "StoredFile.Size" or "StoredFile.CRC32" (or an unanswered read).
//
// Thread: the command worker, after it has handed the file to every camera.

#include "access/CommandOutcome.h"
#include "device/DeviceRecord.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace vx::access {
class DeviceAccess;
}

namespace vx::batch {

struct UploadRun;

struct FileDigest {
    uint64_t size = 0;
    uint32_t crc32 = 0;
};

// The size and CRC-32 (zlib's) of a file, read in blocks; nothing when it cannot be read.
std::optional<FileDigest> DigestOfFile(const std::string& path);

// What a camera's stored-file description says differs from `sent`: "StoredFile.Size",
// "StoredFile.CRC32", "document" for a reply that is no such description; nothing when equal.
std::optional<std::string> StoredFileDifference(const std::string& replyText, const FileDigest& sent);

// Reads back each camera's stored file as soon as it has confirmed the upload, until every
// started transfer was read or `deadlineTick` (the platform clock) has passed. Writes each
// camera's verification into the run.
void ReadBackUploads(vx::access::DeviceAccess& access, UploadRun& run, uint32_t deadlineTick, std::stop_token stop);

} // namespace vx::batch

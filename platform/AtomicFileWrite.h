#pragma once
// Replaces a file as a whole, so that a reader sees either the old bytes or the new ones and
// a failed or interrupted write never leaves half a file behind. The one routine the whole
// project uses to write a file by name.
//
// The bytes go to a temporary file created exclusively (O_CREAT | O_EXCL, a random name)
// in the target's own folder, so a symbolic link or a file planted under a predictable
// temporary name is never followed or overwritten; the file is synced to disk and then
// renamed over the target. The rules:
//
// - A target that exists and is not a regular file (a directory, a device such as
//   /dev/full, a FIFO, or a symbolic link to one of them) is refused: renaming over it
//   would replace the node. A symbolic link to a regular file is replaced by the new file.
// - A read-only target (no write bit for anyone, the Windows attribute) is refused, even
//   for root.
// - The new file keeps the permission bits of the file it replaces; a new file gets 0666
//   less the umask.
// - On any failure the target is unchanged and the temporary file is removed.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vx::platform {

struct AtomicWriteResult {
    int error = 0;       // 0 written; otherwise an errno value naming the failure
    std::string message; // empty when written; otherwise "<path>: <what failed>"

    bool ok() const { return error == 0; }
};

AtomicWriteResult AtomicFileWrite(const std::string& path, std::span<const uint8_t> bytes);
AtomicWriteResult AtomicFileWrite(const std::string& path, std::string_view bytes);

} // namespace vx::platform

/*
 * Reads a whole regular file into memory under a size cap, and writes one through the platform's
 * atomic file write. Both report failures as text in `error` instead of throwing.
 */
#include "firmware/FmwFileBytes.h"

#include "platform/AtomicFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::firmware {
namespace {

// Owns a read-only descriptor and closes it on scope exit, so every early return in ReadFileBytes
// releases the file.
class ReadOnlyFile final {
public:
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    explicit ReadOnlyFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, uint64_t maxBytes, std::string& error)
{
    const ReadOnlyFile file(path);
    struct stat st {};
    // A failed open and a failed fstat share one message built from errno.
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // The type is checked on the open descriptor rather than the path, so the check and the reads
    // see the same file.
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > maxBytes) {
        error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    // The buffer takes the size fstat reported, and the loop reads until it is full, retrying on
    // EINTR.
    std::vector<uint8_t> bytes(size);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        // End of file before the reported size means the file shrank meanwhile; a file that grows
        // is read only up to that size.
        if (n == 0) {
            error = path + ": shorter than its size while being read";
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    return bytes;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error)
{
    const platform::AtomicWriteResult result = platform::AtomicFileWrite(path, bytes);
    // error is always overwritten with the write's message, even on success.
    error = result.message;
    return result.ok();
}

} // namespace vx::firmware

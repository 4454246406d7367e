/*
 * Sends one file to a camera as a small state machine driven by the session's loop. Open checks
 * the path and size and keeps the descriptor, and begin records the transfer id and returns the
 * announcement. onFrame advances the transfer on the camera's answer, progress and result frames.
 * fill appends file chunks only after the camera has accepted, and tick fails a transfer once the
 * camera has gone silent. m_sent counts bytes queued for sending, and m_confirmed counts the bytes
 * the camera reported, never more than m_sent.
 */
#include "sdk/netsdk/FileTransfer.h"

#include "platform/CodePage.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::netsdk {
namespace {

// The caller's path is in the system code page; the file system here names files in UTF-8.
// Non-blocking, so a FIFO named as the file fails the type check at once instead of stalling
// the caller's thread until something writes to it.
int openReadOnly(const std::string& ansiPath)
{
    const std::string utf8 = vx::platform::AnsiToUtf8(ansiPath);
    int fd = ::open(utf8.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // When the UTF-8 form cannot be opened and differs from the given bytes, the path is tried
    // once more exactly as given.
    if (fd < 0 && utf8 != ansiPath)
        fd = ::open(ansiPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > wire::MaxFileNameBytes)
        name.resize(wire::MaxFileNameBytes);
    return name;
}

} // namespace

FileTransfer::FileTransfer(UniqueFd file, wire::FileKind kind, uint32_t size, std::string name)
    : m_file(std::move(file)), m_kind(kind), m_size(size), m_name(std::move(name))
{
}

int FileTransfer::Open(const char* path, wire::FileKind kind, std::unique_ptr<FileTransfer>& out)
{
    if (!path || !*path)
        return IP_NET_DVR_ERR_FILE;
    // Reads at most 4096 bytes of the path, even when there is no terminating zero.
    const std::string ansiPath(path, strnlen(path, 4096));
    UniqueFd fd(openReadOnly(ansiPath));
    struct stat info {};
    if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<uint64_t>(info.st_size) > wire::MaxFileBytes(kind))
        return IP_NET_DVR_ERR_FILE;
    out.reset(new FileTransfer(std::move(fd), kind, static_cast<uint32_t>(info.st_size), baseName(ansiPath)));
    return 0;
}

std::vector<uint8_t> FileTransfer::begin(uint32_t id, uint32_t now)
{
    m_id = id;
    m_lastHeard = now;
    wire::FileBegin message;
    message.transfer = id;
    message.kind = m_kind;
    message.size = m_size;
    message.name = m_name;
    return wire::Encode(message);
}

bool FileTransfer::onFrame(const wire::Frame& frame, uint32_t now)
{
    switch (frame.type) {
    case wire::FrameType::FileAnswer: {
        wire::FileAnswer answer;
        if (!wire::Decode(frame.payload, answer))
            return false;
        // A second answer after acceptance, or any answer once the outcome is decided, changes
        // nothing.
        if (answer.transfer != m_id || m_outcome != Outcome::Running || m_accepted)
            return true;
        m_lastHeard = now;
        if (answer.status == wire::FileAnswerStatus::Accepted)
            m_accepted = true;
        else
            m_outcome = Outcome::NotTaken;
        return true;
    }
    case wire::FrameType::FileProgress: {
        wire::FileProgress progress;
        if (!wire::Decode(frame.payload, progress))
            return false;
        if (progress.transfer != m_id || m_outcome != Outcome::Running)
            return true;
        m_lastHeard = now;
        // A camera cannot have taken more than was sent.
        m_confirmed = std::max(m_confirmed, std::min(progress.received, m_sent));
        return true;
    }
    case wire::FrameType::FileResult: {
        wire::FileResult result;
        if (!wire::Decode(frame.payload, result))
            return false;
        if (result.transfer != m_id || m_outcome != Outcome::Running)
            return true;
        m_lastHeard = now;
        // Stored counts only when the camera accepted and every byte was sent; anything else is a
        // failure.
        const bool whole = m_accepted && m_sent == m_size;
        if (result.status == wire::FileResultStatus::Stored && whole) {
            m_confirmed = m_size;
            m_outcome = Outcome::Stored;
        } else {
            m_outcome = Outcome::Failed;
        }
        return true;
    }
    default:
        return false;
    }
}

void FileTransfer::fill(std::vector<uint8_t>& out, size_t waiting)
{
    while (m_accepted && m_outcome == Outcome::Running && m_sent < m_size && waiting < TransferLowWater) {
        // For a 70000-byte file the chunks are 32768, 32768 and 4464 bytes.
        const uint32_t length = std::min<uint32_t>(TransferChunkBytes, m_size - m_sent);
        const size_t before = out.size();
        std::span<uint8_t> data = wire::AppendFileChunkFrame(out, m_id, m_sent, length);
        size_t got = 0;
        while (got < length) {
            const ssize_t n = pread(m_file.get(), data.data() + got, length - got, static_cast<off_t>(m_sent + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got < length) { // the file shrank or cannot be read any more
            out.resize(before);
            m_outcome = Outcome::Failed;
            return;
        }
        m_sent += length;
        // waiting grows by the whole frame, header included. For a large file and an empty buffer,
        // the first chunk stays under TransferLowWater and the second passes it, so one call adds
        // two chunks.
        waiting += out.size() - before;
    }
}

void FileTransfer::tick(uint32_t now)
{
    // Unsigned subtraction stays correct when the clock value wraps: heard at 0xFFFFFF00 with now
    // at 0x100 gives 0x200 ms of silence.
    if (m_outcome == Outcome::Running && now - m_lastHeard > TransferSilenceMs)
        m_outcome = Outcome::Failed;
}

} // namespace vx::netsdk

/*
 * Writes a file by name through a temporary sibling file. AtomicFileWrite checks any existing
 * target, then opens a new file exclusively in the same folder under a random suffix. It writes
 * the bytes, syncs and closes that file, renames it over the target and finally syncs the folder.
 * The first failing step stops the chain and keeps its errno; the temporary file is then unlinked
 * and the result reads "<path>: <step>: <reason>". The string_view overload only reinterprets its
 * bytes for the span overload.
 */
#include "platform/AtomicFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace vx::platform {
namespace {

// Any one of the three write bits is enough; a target with none of them is refused before anything
// is created.
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
// Bounds the retries when a generated temporary name already exists (EEXIST); after this many the
// write fails with EEXIST.
constexpr int kNameAttempts = 64;

AtomicWriteResult failure(int error, const std::string& path, const std::string& what)
{
    return {error, path + ": " + what};
}

// "dir/name" → "dir/" and "name"; a bare name lives in the current folder.
void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six random letters and digits; the exclusive create, not the name, is what makes the
// temporary file safe, the randomness only keeps planted names from blocking the write.
std::string randomSuffix()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 generator{std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32)};
    // The shared counter is mixed in so that two draws giving the same generator output still
    // differ; each of the six letters then takes the bits modulo 62, the alphabet length without
    // its terminating zero.
    uint64_t bits = generator() ^ counter.fetch_add(0x9E3779B97F4A7C15ull);
    std::string suffix(6, 'x');
    for (char& c : suffix) {
        c = kAlphabet[bits % (sizeof kAlphabet - 1)];
        bits /= sizeof kAlphabet - 1;
    }
    return suffix;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    // Loops because write may accept fewer bytes than asked; EINTR retries, and a zero-byte write
    // is turned into EIO so that the caller's strerror has a reason to show.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// After the rename the folder entry must reach the disk too; a folder that cannot be
// synced (some file systems) does not make the write fail.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicWriteResult AtomicFileWrite(const std::string& path, std::span<const uint8_t> bytes)
{
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // A stat failure other than ENOENT, such as a folder that cannot be searched, ends the write
    // before any file is created.
    if (!exists && errno != ENOENT)
        return failure(errno, path, std::strerror(errno));
    if (exists && S_ISDIR(old.st_mode))
        return failure(EISDIR, path, "is a folder, not a file");
    if (exists && !S_ISREG(old.st_mode))
        return failure(EINVAL, path, "is not a regular file");
    if (exists && (old.st_mode & kAnyWriteBit) == 0)
        return failure(EACCES, path, "is read-only");

    std::string folder, name;
    splitPath(path, folder, name);
    std::string temporary;
    int fd = -1;
    // Runs until an open succeeds or the attempts run out; only EEXIST tries another name, and any
    // other open error ends the write at once.
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = (std::filesystem::path(folder) / (name + ".tmp-" + randomSuffix())).string();
        // With O_CREAT, O_EXCL fails on any existing name and O_NOFOLLOW refuses a link at that
        // name; 0666 is reduced by the umask, and fchmod below replaces it when a target existed.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failure(errno, path, std::string("cannot create a file in its folder: ") + std::strerror(errno));
    }
    if (fd < 0)
        return failure(EEXIST, path, "no free temporary name in its folder");

    const char* step = nullptr;
    // Copies only the permission bits (07777), not the file type bits and not the owner.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        step = "cannot set the permissions";
    else if (!writeAll(fd, bytes.data(), bytes.size()))
        step = "cannot write";
    else if (::fsync(fd) != 0)
        step = "cannot flush to disk";
    // errno is taken right after the failing step, before close can overwrite it.
    int error = step ? errno : 0;
    // A close error is reported only when every earlier step succeeded; otherwise the first error
    // is the one reported.
    if (::close(fd) != 0 && !step) {
        step = "cannot finish writing";
        error = errno;
    }
    if (!step && ::rename(temporary.c_str(), path.c_str()) != 0) {
        step = "cannot replace the file";
        error = errno;
    }
    if (step) {
        ::unlink(temporary.c_str());
        return failure(error, path, std::string(step) + ": " + std::strerror(error));
    }
    // Reached only on success; an error from syncing the folder is ignored.
    syncFolder(folder);
    return {};
}

AtomicWriteResult AtomicFileWrite(const std::string& path, std::string_view bytes)
{
    return AtomicFileWrite(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace vx::platform

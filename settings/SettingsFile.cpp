#include "settings/SettingsFile.h"

#include "settings/ConfigDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "the file is an image of little-endian memory");

namespace vx::settings {
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Read-only in the sense of the Windows attribute: nobody may write by the permission bits.
bool isReadOnly(const struct stat& st)
{
    return (st.st_mode & kAnyWriteBit) == 0;
}

// Reads up to `size` bytes; returns how many arrived (short at end of file or on error).
size_t readFully(int fd, void* buffer, size_t size)
{
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool writeFully(int fd, const void* buffer, size_t size)
{
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, in + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool close()
    {
        if (fd_ < 0)
            return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

std::filesystem::path temporaryPathBeside(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return tmp;
}

} // namespace

SettingsFile::SettingsFile(std::filesystem::path directory)
    : SettingsFile(AtPathTag{}, std::move(directory) / kSettingsFileName)
{
}

SettingsFile::SettingsFile(AtPathTag, std::filesystem::path filePath)
    : path_(std::move(filePath))
{
    ApplyDefaultSettings(image_.settings);
}

SettingsFile SettingsFile::AtPath(std::filesystem::path filePath)
{
    return SettingsFile(AtPathTag{}, std::move(filePath));
}

int SettingsFile::LoadSettings()
{
    // Refused before opening: a read-only file (opening for update must fail even for
    // root) and anything that is not a plain file, which need not be opened at all.
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || isReadOnly(st))
        return kSettingsCannotOpen;
    FileDescriptor fd(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || isReadOnly(st))
        return kSettingsCannotOpen;
    const auto length = static_cast<uint64_t>(st.st_size);

    std::memset(&image_, 0, sizeof image_);
    readFully(fd.get(), &image_.header, sizeof image_.header);

    if (image_.header.size != length)
        return kSettingsSizeMismatch;
    // The magic is a zero-terminated text, but never read past its 16 bytes.
    if (std::strncmp(image_.header.magic, kSettingsMagic, sizeof image_.header.magic) != 0)
        return kSettingsBadMagic;
    const double drift = static_cast<double>(image_.header.version) - 1.2;
    if (!(drift > -0.0001 && drift < 0.0001))  // NaN is out of tolerance too
        return kSettingsBadVersion;

    // A file whose size field matches a length too short for the block would load a
    // partly filled block as a success; it is refused like any other size mismatch.
    if (readFully(fd.get(), &image_.settings, sizeof image_.settings) != sizeof image_.settings) {
        std::memset(&image_.settings, 0, sizeof image_.settings);
        return kSettingsSizeMismatch;
    }
    TerminateTextFields(image_.settings);
    return kSettingsLoaded;
}

int SettingsFile::SaveSettings()
{
    struct stat st {};
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return kSettingsCannotWrite;
    if (exists && (!S_ISREG(st.st_mode) || isReadOnly(st)))
        return kSettingsCannotWrite;

    std::memset(&image_.header, 0, sizeof image_.header);
    std::memcpy(image_.header.magic, kSettingsMagic, sizeof kSettingsMagic);
    image_.header.version = kSettingsVersion;
    image_.header.size = kSettingsFileSize;

    // Write beside the file and rename over it only when the whole image is on disk.
    const std::filesystem::path tmp = temporaryPathBeside(path_);
    FileDescriptor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid())
        return kSettingsCannotWrite;
    bool ok = true;
    if (exists)
        ok = ::fchmod(fd.get(), st.st_mode & 07777) == 0;
    ok = ok && writeFully(fd.get(), &image_, sizeof image_);
    ok = ok && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return kSettingsCannotWrite;
    }
    return kSettingsSaved;
}

SettingsStartup SettingsFile::LoadAtStartup()
{
    SettingsStartup result{LoadSettings(), kSettingsSaved, false};
    if (result.loadResult != kSettingsLoaded) {
        result.saveResult = SaveSettings();
        result.wroteBack = true;
    }
    return result;
}

} // namespace vx::settings

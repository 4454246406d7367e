#include "settings/SettingsFile.h"

#include "platform/AtomicFileWrite.h"
#include "settings/ConfigDefaults.h"
#include "settings/SettingsFileKeeper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <span>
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
    std::memset(&image_.header, 0, sizeof image_.header);
    std::memcpy(image_.header.magic, kSettingsMagic, sizeof kSettingsMagic);
    image_.header.version = kSettingsVersion;
    image_.header.size = kSettingsFileSize;

    // The shared writer refuses read-only files and anything that is not a regular file,
    // and replaces the file only when the whole image is on disk.
    const platform::AtomicWriteResult written = platform::AtomicFileWrite(
        path_.string(), std::span(reinterpret_cast<const uint8_t*>(&image_), sizeof image_));
    saveError_ = written.message;
    return written.ok() ? kSettingsSaved : kSettingsCannotWrite;
}

SettingsStartup SettingsFile::LoadAtStartup()
{
    SettingsStartup result{LoadSettings(), kSettingsSaved, false};
    if (result.loadResult == kSettingsLoaded)
        return result;
    if (result.loadResult != kSettingsCannotOpen) {
        // The file exists but does not load: it may still hold the user's settings (another
        // version, a damaged copy), so it is kept before the new block replaces it.
        const KeptSettingsFile kept = KeepUnloadableSettingsFile(path_);
        if (!kept.error.empty()) {
            result.keepError = kept.error;
            return result;
        }
        result.keptAs = kept.path;
    }
    result.saveResult = SaveSettings();
    result.wroteBack = true;
    return result;
}

} // namespace vx::settings

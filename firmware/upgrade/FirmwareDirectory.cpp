/*
 * Walks a folder tree for .bin files whose first bytes carry one of two package magics and reads a
 * platform name and version from the text at offset 296 of each; KeepNewestPerPlatform can then
 * drop files outranked by a newer one of the same platform. Each folder's entries are visited in
 * filename order, and short, unreadable or foreign files are skipped without a report.
 */
#include "firmware/upgrade/FirmwareDirectory.h"

#include "firmware/upgrade/CompareVersions.h"
#include "platform/RegularFile.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace vx::upgrade {
namespace {

constexpr size_t HeadBytes = 1556;
constexpr size_t PlatformTextOffset = 296;

// Opened without blocking and checked for a regular file on the descriptor: a FIFO named
// "*.bin" in the folder would otherwise stall the walk until something writes to it.
bool ReadHead(const std::filesystem::path& path, std::array<char, HeadBytes>& head)
{
    const int fd = vx::platform::OpenRegularFileForReading(path.string());
    if (fd < 0)
        return false;
    size_t got = 0;
    // Short reads are continued and EINTR retried; end of file or an error ends the loop, and
    // anything short of HeadBytes counts as failure.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got == head.size();
}

void ScanFolder(const std::filesystem::path& folder, std::vector<FirmwareFile>& files)
{
    std::error_code error;
    std::vector<std::filesystem::directory_entry> entries;
    // An error opening or advancing stops this folder's listing silently; entries gathered before
    // it are still scanned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const std::filesystem::directory_entry& entry : entries) {
        std::error_code kind;
        // A symlink to a folder is not descended into, which keeps link cycles from recursing
        // forever.
        if (entry.is_directory(kind) && !entry.is_symlink(kind)) {
            ScanFolder(entry.path(), files);
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bin") != 0)
            continue;
        std::array<char, HeadBytes> head{};
        if (!ReadHead(entry.path(), head))
            continue;
        if (std::memcmp(head.data(), "FIRMWARE", 8) != 0 && std::memcmp(head.data(), "ZKWFMW22", 8) != 0)
            continue;
        const char* text = head.data() + PlatformTextOffset;
        // strnlen stops at the head's end when the text has no zero within it.
        const PlatformTokens tokens =
            TokensOfPlatformText(std::string_view(text, strnlen(text, HeadBytes - PlatformTextOffset)));
        files.push_back({entry.path().string(), name, tokens.platform, tokens.version});
    }
}

} // namespace

PlatformTokens TokensOfPlatformText(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // At most three pieces, the third ending at the next underscore:
    // "IPC_HI3516EV300_V5.6.3.20240301_X" gives platform "HI3516EV300" and version
    // "5.6.3.20240301", its first character dropped.
    while (pieces.size() < 3) {
        const size_t underscore = text.find('_', start);
        pieces.push_back(text.substr(start, underscore == std::string_view::npos ? text.npos : underscore - start));
        if (underscore == std::string_view::npos)
            break;
        start = underscore + 1;
    }
    PlatformTokens tokens;
    if (pieces.size() > 1)
        tokens.platform = std::string(pieces[1]);
    if (pieces.size() > 2 && !pieces[2].empty())
        tokens.version = std::string(pieces[2].substr(1));
    return tokens;
}

std::vector<FirmwareFile> ScanFirmwareDirectory(const std::filesystem::path& root)
{
    std::vector<FirmwareFile> files;
    ScanFolder(root, files);
    return files;
}

void KeepNewestPerPlatform(std::vector<FirmwareFile>& files)
{
    // Each version is read once; a folder of thousands of files is compared pair by pair.
    std::vector<ParsedVersion> versions;
    versions.reserve(files.size());
    for (const FirmwareFile& file : files)
        versions.push_back(ParseVersion(file.version));
    size_t i = 0;
    while (i < files.size()) {
        bool older = false;
        // A file goes when any other file of its platform has a strictly higher version; equal
        // versions all stay, and an empty version neither removes nor is removed, since the
        // comparison gives -2.
        for (size_t j = 0; j < files.size() && !older; ++j)
            older = j != i && files[j].platform == files[i].platform && CompareVersions(versions[i], versions[j]) == -1;
        if (older) {
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
            // Erased in step with files so versions[i] keeps matching files[i]; i is not advanced
            // because the next file has moved into place.
            versions.erase(versions.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

} // namespace vx::upgrade

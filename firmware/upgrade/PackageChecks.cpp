/*
 * Recognises this tool's package formats and caches what it learned about each path.
 * InspectPackage opens only a regular file and reads its 8-byte magic. A new-format package is
 * reopened through the Fmw library to read its platform tag; a legacy header is checked with
 * CheckLegacyHeader and its platform text kept. Either text then gives the version.
 * PackageChecks::lookup keeps one entry per path behind a mutex and reuses it only while the
 * file's device, inode, size and modification time stay the same.
 */
#include "firmware/upgrade/PackageChecks.h"

#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"
#include "firmware/FmwPlatformVersion.h"
#include "platform/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace vx::upgrade {
namespace {

constexpr char PackageMagic[] = "ZKWFMW22";
constexpr char LegacyMagic[] = "FIRMWARE";
constexpr uint32_t PlatformTag = 4;

void InspectPackageFile(const std::string& path, PackageFacts& facts)
{
    int error = 0;
    // If the library cannot open the file, libraryOk stays false and tagText stays empty, but the
    // lookup still succeeds.
    FmwPackage* package = FmwOpenFile(path.c_str(), &error);
    if (!package)
        return;
    facts.libraryOk = true;
    if (const char* tag = FmwGetTag(package, PlatformTag))
        facts.tagText = tag;
    FmwClose(package);
}

void InspectLegacyFile(std::FILE* file, PackageFacts& facts)
{
    // Zero-filled, so a shorter file is checked as if padded.
    std::vector<uint8_t> head(FMW_LEGACY_READ_SIZE, 0);
    // Rewound because the magic was already read; the header is checked from byte 0.
    std::rewind(file);
    (void)std::fread(head.data(), 1, head.size(), file);
    vx::firmware::FmwLegacyHeader copy{};
    uint32_t part1 = 0;
    uint32_t part2 = 0;
    uint32_t part3 = 0;
    // CheckLegacyHeader returns 0 for a valid header; the parts it fills are not used here.
    facts.legacyValid =
        CheckLegacyHeader(head.data(), &part1, &part2, &part3, reinterpret_cast<uint8_t*>(&copy)) == 0;
    // The field read as a text, never past its 256 bytes.
    facts.legacyPlatform.assign(copy.platform, strnlen(copy.platform, sizeof copy.platform));
}

} // namespace

PackageLookup InspectPackage(const std::string& path)
{
    // A FIFO or device named as a package must not stall the check waiting for a writer.
    const int fd = vx::platform::OpenRegularFileForReading(path);
    // If fdopen fails, the descriptor is still this function's to close; once it succeeds, fclose
    // closes it.
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return {-2, nullptr};
    }
    char magic[8] = {};
    // A file shorter than the magic gives -3 and no facts.
    if (std::fread(magic, 1, sizeof magic, file) != sizeof magic) {
        std::fclose(file);
        return {-3, nullptr};
    }
    auto facts = std::make_shared<PackageFacts>();
    if (std::memcmp(magic, PackageMagic, 8) == 0) {
        facts->start = PackageStart::Package;
        // Closed before the library opens the same path on its own.
        std::fclose(file);
        InspectPackageFile(path, *facts);
    } else if (std::memcmp(magic, LegacyMagic, 8) == 0) {
        facts->start = PackageStart::Legacy;
        InspectLegacyFile(file, *facts);
        std::fclose(file);
    } else {
        // With neither magic, the facts keep their defaults and the lookup still returns 0.
        std::fclose(file);
    }
    if (facts->start == PackageStart::Package)
        facts->version = vx::firmware::VersionFromPlatformText(facts->tagText);
    else if (facts->start == PackageStart::Legacy)
        facts->version = vx::firmware::VersionFromPlatformText(facts->legacyPlatform);
    return {0, facts};
}

PackageLookup PackageChecks::lookup(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {-2, nullptr};
    const Identity identity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                            static_cast<int64_t>(status.st_size),
                            static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    std::lock_guard guard(m_lock);
    const auto found = m_entries.find(path);
    // A rewritten or replaced file changes the identity and is inspected again.
    if (found != m_entries.end() && found->second.identity == identity)
        return found->second.lookup;
    // This counts only real inspections; cache hits do not add to it.
    ++m_inspections;
    const PackageLookup lookup = InspectPackage(path);
    // A file that could not be read is tried again on the next attempt.
    if (lookup.code == 0)
        m_entries[path] = Entry{identity, lookup};
    else
        m_entries.erase(path);
    return lookup;
}

void PackageChecks::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_inspections = 0;
}

uint64_t PackageChecks::inspections() const
{
    std::lock_guard guard(m_lock);
    return m_inspections;
}

} // namespace vx::upgrade

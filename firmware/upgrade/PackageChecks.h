#pragma once
// What the upgrade needs to know of a package file, read once per upgrade run: how it starts,
// whether the package library accepts it (every CRC, the payload included), its tag 4 text,
// for an older "FIRMWARE88" file its header check and platform text, and the version the
// platform text names (what the camera must report after its restart). Every camera of a run
// is judged from these facts, so a package sent to 250 cameras is read and checked once; a
// file that changed since (size, modification time or identity) is read again.
//
// The file is opened for reading only. Thread: any; one lock guards the cache.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vx::upgrade {

enum class PackageStart { Package, Legacy, Other };

struct PackageFacts {
    PackageStart start = PackageStart::Other;
    bool libraryOk = false;     // "ZKWFMW22": FmwOpenFile accepted it
    std::string tagText;        // its tag 4 text (empty when absent)
    bool legacyValid = false;   // "FIRMWARE": CheckLegacyHeader accepted the first bytes
    std::string legacyPlatform; // the header's platform text
    std::string version;        // named by the platform text of its kind; empty when none
};

struct PackageLookup {
    int code = 0; // 0, -2 the file cannot be opened, -3 its first 8 bytes cannot be read
    std::shared_ptr<const PackageFacts> facts;
};

// Reads and checks the file without any cache.
PackageLookup InspectPackage(const std::string& path);

class PackageChecks final {
public:
    PackageLookup lookup(const std::string& path);
    void clear();
    // Files inspected (read) since the last clear.
    uint64_t inspections() const;

private:
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        Identity identity;
        PackageLookup lookup;
    };

    mutable std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_entries;
    uint64_t m_inspections = 0;
};

} // namespace vx::upgrade

// Fuzzes loading "config.dat": any file content gives one of the load results without
// reading or writing out of bounds; a refused file leaves a zero block; a loaded block has
// every text terminated inside its field and survives a save and a second load unchanged.
#include "settings/SettingsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// One directory for the whole run, removed when the process ends normally.
class WorkDirectory final {
public:
    WorkDirectory()
    {
        // Memory-backed when available: every accepted input is saved (with fsync) again.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vx-fuzz-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~WorkDirectory()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& workDirectory()
{
    static const WorkDirectory dir;
    return dir.path();
}

bool allZero(const void* p, size_t n)
{
    const auto* bytes = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vx::settings;
    const std::filesystem::path path = workDirectory() / kSettingsFileName;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }

    SettingsFile file(workDirectory());
    const int result = file.LoadSettings();
    if (result < kSettingsBadVersion || result > kSettingsLoaded || result == kSettingsCannotOpen)
        std::abort();
    if (result != kSettingsLoaded) {
        if (!allZero(&file.settings(), sizeof(ConfigSettings)))
            std::abort();
        return 0;
    }
    const auto* block = reinterpret_cast<const char*>(&file.settings());
    for (size_t offset : TextFieldFileOffsets())
        if (block[offset - kSettingsBlockFileOffset + kTextFieldSize - 1] != 0)
            std::abort();

    if (file.SaveSettings() != kSettingsSaved)
        std::abort();
    SettingsFile again(workDirectory());
    if (again.LoadSettings() != kSettingsLoaded ||
        std::memcmp(&again.settings(), &file.settings(), sizeof(ConfigSettings)) != 0)
        std::abort();
    return 0;
}

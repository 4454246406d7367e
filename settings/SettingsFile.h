#pragma once
// The settings file "config.dat": a 56-byte header followed by the settings block, 16632
// bytes in all, an image of one in-memory area. SettingsFile owns that area and the file's
// path; the main window holds one and hands its block to the dialogs.
//
// Read-only means what the Windows attribute means: a file whose permission bits let no
// one write is refused for loading (it is opened for updating) and never overwritten, even
// by a process that could write it anyway (root). Saving replaces the file through a
// temporary file in the same directory, so a failed write never destroys the old file.
// Not thread-safe: the block is touched on the user-interface thread only.

#include "settings/ConfigSettings.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vx::settings {

inline constexpr char kSettingsFileName[] = "config.dat";
inline constexpr char kSettingsMagic[] = "VX_config_data";
inline constexpr float kSettingsVersion = 1.2f;
inline constexpr uint32_t kSettingsFileSize = 16632;

// Results of LoadSettings.
inline constexpr int kSettingsLoaded = 0;
inline constexpr int kSettingsCannotOpen = -1;    // missing, not a file, or read-only
inline constexpr int kSettingsSizeMismatch = -2;  // size field differs from the length
inline constexpr int kSettingsBadMagic = -3;
inline constexpr int kSettingsBadVersion = -4;
// Results of SaveSettings.
inline constexpr int kSettingsSaved = 0;
inline constexpr int kSettingsCannotWrite = -1;

struct ConfigFileHeader {
    char magic[16];        // "VX_config_data", zero-padded
    float version;         // 1.2
    uint32_t size;         // total file size, 16632
    uint8_t reserved[32];  // zero when written, never read
};
static_assert(offsetof(ConfigFileHeader, magic) == 0);
static_assert(offsetof(ConfigFileHeader, version) == 16);
static_assert(offsetof(ConfigFileHeader, size) == 20);
static_assert(offsetof(ConfigFileHeader, reserved) == 24);
static_assert(sizeof(ConfigFileHeader) == kSettingsBlockFileOffset);

struct ConfigFileImage {
    ConfigFileHeader header;
    ConfigSettings settings;
};
static_assert(offsetof(ConfigFileImage, settings) == kSettingsBlockFileOffset);
static_assert(sizeof(ConfigFileImage) == kSettingsFileSize);
static_assert(std::is_trivially_copyable_v<ConfigFileImage>);

// What the start-up path did (LoadAtStartup).
struct SettingsStartup {
    int loadResult;  // LoadSettings result
    int saveResult;  // SaveSettings result when the file was written back, else kSettingsSaved
    bool wroteBack;  // true when the load failed and the block was written as a new file
    // A file that exists but does not load (-2 to -4) is kept beside it before it is
    // replaced (KeepUnloadableSettingsFile): where it went, or why it could not be kept
    // (it is then left in place and not replaced).
    std::filesystem::path keptAs = {};
    std::string keepError = {};
};

class SettingsFile final {
public:
    // The file is `directory`/config.dat. The block starts with the creation defaults
    // (ApplyDefaultSettings), the header with zeros.
    explicit SettingsFile(std::filesystem::path directory);
    // A settings file at an exact path (tools, fuzzing).
    static SettingsFile AtPath(std::filesystem::path filePath);

    const std::filesystem::path& filePath() const { return path_; }
    ConfigSettings& settings() { return image_.settings; }
    const ConfigSettings& settings() const { return image_.settings; }
    const ConfigFileHeader& header() const { return image_.header; }
    const ConfigFileImage& image() const { return image_; }

    // 0 loaded; -1 cannot be opened for reading and updating (the area is untouched);
    // -2 size field differs from the length, or the block is short; -3 wrong magic;
    // -4 version out of tolerance. On -2 to -4 the block is all zero and the header holds
    // what was read of the file's header.
    int LoadSettings();
    // 0 written; -1 the file cannot be written (read-only, not a file, no directory, disk
    // full). On -1 the old file, if any, is unchanged.
    int SaveSettings();
    // The start-up rule: load, and on any failure write the current area as a new file
    // (the defaults after -1, a zero block after -2 to -4, once the old file is kept
    // beside it). A read-only file stays as it is.
    SettingsStartup LoadAtStartup();
    // Why the last SaveSettings failed ("<path>: <reason>"); empty after a success.
    const std::string& lastSaveError() const { return saveError_; }

private:
    struct AtPathTag {};
    SettingsFile(AtPathTag, std::filesystem::path filePath);

    std::filesystem::path path_;
    ConfigFileImage image_{};
    std::string saveError_;
};

} // namespace vx::settings

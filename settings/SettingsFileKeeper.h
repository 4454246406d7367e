#pragma once
// Keeps a settings file that does not load before the start-up rule replaces it, so no
// settings are lost without a word: "config.dat" gets a second name beside it,
// "config.dat.bad", or "config.dat.bad.1", ".bad.2", ... when earlier ones exist. An
// earlier kept file is never overwritten (the new name is created exclusively, as a hard
// link, so the old bytes are kept without a copy and the replacing rename leaves them).

#include <filesystem>
#include <string>

namespace vx::settings {

inline constexpr int kMaxKeptSettingsFiles = 1000;

struct KeptSettingsFile {
    std::filesystem::path path; // the name the old file is kept under; empty on failure
    std::string error;          // why it could not be kept; empty on success
};

KeptSettingsFile KeepUnloadableSettingsFile(const std::filesystem::path& file);

} // namespace vx::settings

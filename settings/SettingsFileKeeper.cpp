/*
 * Gives an unloadable settings file a second name by hard link, trying ".bad", then ".bad.1"
 * upward. An existing name fails with EEXIST and the next suffix is tried; any other error ends
 * the search.
 */
#include "settings/SettingsFileKeeper.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::settings {

KeptSettingsFile KeepUnloadableSettingsFile(const std::filesystem::path& file)
{
    for (int n = 0; n < kMaxKeptSettingsFiles; ++n) {
        std::filesystem::path kept = file;
        kept += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        if (::link(file.c_str(), kept.c_str()) == 0)
            return {kept, {}};
        if (errno != EEXIST)
            return {{}, kept.string() + ": " + std::strerror(errno)};
    }
    return {{}, file.string() + ".bad: " + std::to_string(kMaxKeptSettingsFiles) + " kept files exist already"};
}

} // namespace vx::settings

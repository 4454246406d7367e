#pragma once
// The directory of the running executable with a trailing '/': where a portable copy keeps its
// settings files and its English resource module, and from where an installed copy finds its
// marker and module (platform/SettingsLocation.h). Tests point it elsewhere.

#include <string>

namespace vx::platform {

std::string ExecutableDirectory();
void SetExecutableDirectoryForTesting(std::string directory);

} // namespace vx::platform

#pragma once
// The directory of the running executable with a trailing '/', where the tool keeps its
// settings files and finds its English resource module. Tests point it elsewhere.

#include <string>

namespace vx::platform {

std::string ExecutableDirectory();
void SetExecutableDirectoryForTesting(std::string directory);

} // namespace vx::platform

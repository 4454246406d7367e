/*
 * Returns the directory of the running executable, read once from the /proc/self/exe link. A test
 * override takes its place while the override is non-empty.
 */
#include "platform/ExecutableDirectory.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace vx::platform {
namespace {

std::mutex g_lock;
std::string g_override;

std::string fromProc()
{
    char path[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    // On failure the current folder "./" is used; readlink writes no terminating zero, so n gives
    // the length.
    if (n <= 0)
        return "./";
    std::string text(path, static_cast<size_t>(n));
    return text.substr(0, text.rfind('/') + 1);
}

} // namespace

std::string ExecutableDirectory()
{
    std::lock_guard guard(g_lock);
    if (!g_override.empty())
        return g_override;
    static const std::string directory = fromProc();
    return directory;
}

void SetExecutableDirectoryForTesting(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory.push_back('/');
    std::lock_guard guard(g_lock);
    g_override = std::move(directory);
}

} // namespace vx::platform

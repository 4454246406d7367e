#include "platform/SettingsLocation.h"

#include "platform/ExecutableDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

// Set by platform/CMakeLists.txt from the install layout (cmake/InstallLayout.cmake).
#if !defined(VEXMUND_INSTALLED_MARKER) || !defined(VEXMUND_MODULE_FOLDER)
#error "the install layout's relative paths are not defined"
#endif

namespace vx::platform {
namespace {

std::string WithSlash(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory.push_back('/');
    return directory;
}

bool Absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string ErrorText(int number) { return std::generic_category().message(number); }

// Makes one folder (0700) unless it is there; its parent must exist. Empty on success, else why.
std::string MakeFolder(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? std::string() : ErrorText(ENOTDIR);
    if (errno != ENOENT)
        return ErrorText(errno);
    if (::mkdir(folder.c_str(), 0700) == 0)
        return {};
    // Another process of the user may have made it in between.
    const int made = errno;
    if (made == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return {};
    return ErrorText(made);
}

SettingsLocation InUserFolder(SettingsLocation location, const UserFolders& user)
{
    std::string base;
    if (Absolute(user.xdgConfigHome))
        base = user.xdgConfigHome;
    else if (Absolute(user.home))
        base = WithSlash(user.home) + ".config";
    const std::string folder = WithSlash(base) + SettingsFolderName;
    location.settingsDirectory = WithSlash(folder);
    if (base.empty()) {
        location.failedFolder = "$HOME/.config/" + std::string(SettingsFolderName);
        location.failure = "neither XDG_CONFIG_HOME nor HOME names an absolute folder";
        return location;
    }
    // The base folder itself is made when missing (a fresh account), its parents never: a
    // HOME that does not exist is a mistake to be told, not a tree to be made.
    for (const std::string& step : {base, folder}) {
        const std::string why = MakeFolder(step);
        if (!why.empty()) {
            location.failedFolder = step;
            location.failure = why;
            return location;
        }
    }
    return location;
}

} // namespace

const char* InstalledMarkerFromProgram() { return VEXMUND_INSTALLED_MARKER; }
const char* ModuleFolderFromProgram() { return VEXMUND_MODULE_FOLDER; }

bool IsInstalledCopy(const std::string& executableDirectory)
{
    struct stat status {};
    const std::string marker = WithSlash(executableDirectory) + InstalledMarkerFromProgram();
    return ::stat(marker.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

SettingsLocation LocateSettings(const std::string& executableDirectory, const UserFolders& user,
                                const std::string& explicitDirectory)
{
    SettingsLocation location;
    location.installed = IsInstalledCopy(executableDirectory);
    if (!location.installed) {
        location.settingsDirectory = explicitDirectory.empty() ? WithSlash(executableDirectory) : explicitDirectory;
        location.moduleDirectory = location.settingsDirectory;
        return location;
    }
    // Named without "bin/../" in messages; the program's folder is already free of links.
    const std::filesystem::path modules = std::filesystem::path(executableDirectory) / ModuleFolderFromProgram();
    location.moduleDirectory = WithSlash(modules.lexically_normal().string());
    if (!explicitDirectory.empty()) {
        location.settingsDirectory = explicitDirectory;
        return location;
    }
    return InUserFolder(std::move(location), user);
}

UserFolders UserFoldersFromEnvironment()
{
    UserFolders user;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        user.xdgConfigHome = xdg;
    if (const char* home = std::getenv("HOME"); home && *home) {
        user.home = home;
        return user;
    }
    // A service started without HOME still has an account with a home folder.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        user.home = found->pw_dir;
    return user;
}

SettingsLocation ProgramSettingsLocation(const std::string& explicitDirectory)
{
    return LocateSettings(ExecutableDirectory(), UserFoldersFromEnvironment(), explicitDirectory);
}

} // namespace vx::platform

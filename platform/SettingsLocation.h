#pragma once
// Where the tool keeps "Config.ini", "config.dat" and the runner's folder lock, and where it
// finds its English module. A portable copy (the build tree, a copied folder) keeps them all
// beside the program, as the tool always has. An installed copy (cmake --install, the Debian
// package) cannot write beside its program in /usr/bin, and one copy serves every user: it
// keeps the settings in the user's configuration folder ($XDG_CONFIG_HOME/vexmund/, else
// $HOME/.config/vexmund/) and finds the module in its library folder.
//
// A copy is installed when the install wrote its marker file "share/vexmund/installed" next
// to its "bin" folder. Write permission cannot tell the two apart: root may write anywhere.
// Plain C++, no Qt: the window and the runner both use it.

#include <string>

namespace vx::platform {

inline constexpr const char* SettingsFolderName = "vexmund";

// The folders from the user's environment; empty when unset. An XDG_CONFIG_HOME that is not
// an absolute path is ignored, as the XDG base directory rules ask.
struct UserFolders {
    std::string xdgConfigHome;
    std::string home;
};

struct SettingsLocation {
    bool installed = false;
    // The folder of Config.ini, config.dat and the runner's lock: with a trailing '/', or an
    // explicit folder exactly as the user wrote it (the runner names it so in its messages).
    std::string settingsDirectory;
    // The folder of the English module.
    std::string moduleDirectory;
    // When the settings folder cannot be made or used: that folder and why (the system's
    // text). The program then stops with a message instead of writing elsewhere.
    std::string failedFolder;
    std::string failure;
    bool usable() const { return failedFolder.empty(); }
};

// The marker's path relative to the program's folder and the module folder's, both decided at
// build time from the install layout (GNUInstallDirs), e.g. "../share/vexmund/installed" and
// "../lib/x86_64-linux-gnu/vexmund".
const char* InstalledMarkerFromProgram();
const char* ModuleFolderFromProgram();

bool IsInstalledCopy(const std::string& executableDirectory);

// executableDirectory: the program's folder. explicitDirectory: a settings folder the user
// named (the runner's --dir); it wins over both rules and is used as given (checked and locked
// by the runner). A portable copy also finds its module there, as it always has. The user's
// folder of an installed copy is created (0700, with a missing XDG base folder) when missing.
SettingsLocation LocateSettings(const std::string& executableDirectory, const UserFolders& user,
                                const std::string& explicitDirectory = {});

// The environment's XDG_CONFIG_HOME and HOME (else the password database's home folder).
UserFolders UserFoldersFromEnvironment();

// LocateSettings for this process: ExecutableDirectory() and the environment.
SettingsLocation ProgramSettingsLocation(const std::string& explicitDirectory = {});

} // namespace vx::platform

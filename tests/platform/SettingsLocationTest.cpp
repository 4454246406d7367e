// Where the settings live: beside a portable program, in the user's configuration folder for an
// installed one (recognised by its marker, never by write permission), and --dir over both.
#include "platform/ExecutableDirectory.h"
#include "platform/SettingsLocation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace vx::platform;
namespace fs = std::filesystem;

namespace {

// A fake prefix: <root>/prefix/bin is the program's folder; the marker and the module folder
// sit where the compiled-in relative paths point from there.
class SettingsLocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("vx-location-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(bin());
        fs::create_directories(root / "home");
    }
    void TearDown() override
    {
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }

    fs::path bin() const { return root / "prefix" / "bin"; }
    std::string binDir() const { return bin().string() + "/"; }
    std::string home() const { return (root / "home").string(); }
    fs::path marker() const { return fs::weakly_canonical(bin() / InstalledMarkerFromProgram()); }
    void install()
    {
        fs::create_directories(marker().parent_path());
        std::ofstream(marker()) << "installed\n";
    }
    static mode_t modeOf(const fs::path& path)
    {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    fs::path root;
};

} // namespace

// The table: each combination of marker, XDG_CONFIG_HOME and --dir, with the folders expected.
TEST_F(SettingsLocationTest, MarkerEnvironmentAndExplicitFolderChooseTheFolders)
{
    const std::string module = (bin() / ModuleFolderFromProgram()).lexically_normal().string() + "/";
    const std::string xdg = (root / "xdg").string();
    const std::string station = (root / "station").string();
    struct Case {
        const char* name;
        bool installed;
        std::string xdgConfigHome;
        std::string explicitDirectory;
        std::string settings;
        std::string modules;
    } cases[] = {
        {"portable", false, "", "", binDir(), binDir()},
        {"portable ignores XDG", false, xdg, "", binDir(), binDir()},
        {"portable with --dir keeps its module there too", false, xdg, station, station, station},
        {"installed, HOME", true, "", "", home() + "/.config/vexmund/", module},
        {"installed, XDG_CONFIG_HOME", true, xdg, "", xdg + "/vexmund/", module},
        {"installed, relative XDG_CONFIG_HOME is ignored", true, "rel/conf", "", home() + "/.config/vexmund/", module},
        {"installed with --dir", true, xdg, station, station, module},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "prefix" / "share");
        if (c.installed)
            install();
        const SettingsLocation location = LocateSettings(binDir(), {c.xdgConfigHome, home()}, c.explicitDirectory);
        EXPECT_TRUE(location.usable()) << c.name << ": " << location.failedFolder << " " << location.failure;
        EXPECT_EQ(location.installed, c.installed) << c.name;
        EXPECT_EQ(location.settingsDirectory, c.settings) << c.name;
        EXPECT_EQ(location.moduleDirectory, c.modules) << c.name;
        if (c.settings != binDir() && c.settings != station) {
            EXPECT_TRUE(fs::is_directory(c.settings)) << c.name;
        }
    }
    // Neither a portable copy nor an explicit folder makes a folder of the user's.
    EXPECT_FALSE(fs::exists(root / "station")) << "the runner checks --dir itself";
}

TEST_F(SettingsLocationTest, OnlyAMarkerFileWhereTheInstallPutsItMakesACopyInstalled)
{
    EXPECT_FALSE(IsInstalledCopy(binDir()));
    std::ofstream(bin() / "installed") << "x";
    EXPECT_FALSE(IsInstalledCopy(binDir())) << "a marker beside the program";
    fs::create_directories(marker());
    EXPECT_FALSE(IsInstalledCopy(binDir())) << "a folder named like the marker";
    fs::remove(marker());
    install();
    EXPECT_TRUE(IsInstalledCopy(binDir()));
    EXPECT_TRUE(IsInstalledCopy(bin().string())) << "the folder without its trailing slash";
    // A writable program folder stays installed: root may write anywhere.
    ASSERT_EQ(::access(bin().c_str(), W_OK), 0);
    EXPECT_TRUE(LocateSettings(binDir(), {"", home()}).installed);
    // The build tree this test runs from is a portable copy.
    EXPECT_FALSE(IsInstalledCopy(std::string(VEXMUND_BINARY_DIR) + "/bin/"));
}

TEST_F(SettingsLocationTest, TheUsersFolderIsMadePrivateAndAnExistingOneIsKeptAsItIs)
{
    install();
    // A fresh account: neither ~/.config nor ~/.config/vexmund yet; both made 0700.
    const SettingsLocation fresh = LocateSettings(binDir(), {"", home()});
    ASSERT_TRUE(fresh.usable()) << fresh.failure;
    EXPECT_EQ(modeOf(home() + "/.config"), 0700u);
    EXPECT_EQ(modeOf(home() + "/.config/vexmund"), 0700u);

    // Folders already there keep their modes and contents.
    const fs::path xdg = root / "xdg";
    fs::create_directories(xdg / "vexmund");
    fs::permissions(xdg / "vexmund", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    std::ofstream(xdg / "vexmund" / "config.dat") << "kept";
    const SettingsLocation existing = LocateSettings(binDir(), {xdg.string(), home()});
    ASSERT_TRUE(existing.usable()) << existing.failure;
    EXPECT_EQ(modeOf(xdg / "vexmund"), 0750u);
    std::ifstream in(xdg / "vexmund" / "config.dat");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
}

// Each way the folder cannot be had is an error naming the folder, never a silent fallback.
// All but the last case hold for root as well: /proc refuses a new folder to anyone.
TEST_F(SettingsLocationTest, AFolderThatCannotBeMadeIsAnErrorNamingIt)
{
    install();
    const fs::path file = root / "plain-file";
    std::ofstream(file) << "x";
    fs::create_directories(root / "blocked");
    std::ofstream(root / "blocked" / "vexmund") << "a file where the folder belongs";
    struct Case {
        const char* name;
        UserFolders user;
        std::string failedFolder;
    };
    std::vector<Case> cases = {
        {"HOME is a file", {"", file.string()}, file.string() + "/.config"},
        {"HOME does not exist", {"", (root / "gone").string()}, (root / "gone").string() + "/.config"},
        {"XDG base under a file", {file.string() + "/conf", home()}, file.string() + "/conf"},
        {"a file named vexmund", {(root / "blocked").string(), home()}, (root / "blocked" / "vexmund").string()},
        {"neither variable", {"", ""}, "$HOME/.config/vexmund"},
        {"only relative values", {"conf", "home"}, "$HOME/.config/vexmund"},
        {"a file system that refuses folders", {"/proc/vexmund-config", home()}, "/proc/vexmund-config"},
    };
    // Root may write into a read-only folder; an ordinary user may not.
    const fs::path readOnly = root / "read-only-home";
    fs::create_directories(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0)
        cases.push_back({"a read-only HOME", {"", readOnly.string()}, readOnly.string() + "/.config"});
    for (const Case& c : cases) {
        const SettingsLocation location = LocateSettings(binDir(), c.user);
        EXPECT_FALSE(location.usable()) << c.name;
        EXPECT_EQ(location.failedFolder, c.failedFolder) << c.name;
        EXPECT_FALSE(location.failure.empty()) << c.name;
    }
    EXPECT_FALSE(fs::exists(root / "gone")) << "a missing HOME is never made";
    // The same users for a portable copy: beside the program, nothing to make, no error.
    fs::remove_all(root / "prefix" / "share");
    for (const Case& c : cases)
        EXPECT_TRUE(LocateSettings(binDir(), c.user).usable()) << c.name;
}

// The process's own location: the program's folder and the environment as they are.
TEST_F(SettingsLocationTest, ProgramLocationReadsTheEnvironment)
{
    install();
    const char* savedHome = std::getenv("HOME");
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    const std::string oldXdg = savedXdg ? savedXdg : "";
    SetExecutableDirectoryForTesting(binDir());
    setenv("HOME", home().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const SettingsLocation byHome = ProgramSettingsLocation();
    setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    const SettingsLocation byXdg = ProgramSettingsLocation();
    const SettingsLocation byDir = ProgramSettingsLocation("/srv/station");

    SetExecutableDirectoryForTesting("");
    savedHome ? setenv("HOME", oldHome.c_str(), 1) : unsetenv("HOME");
    savedXdg ? setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(byHome.settingsDirectory, home() + "/.config/vexmund/");
    EXPECT_EQ(byXdg.settingsDirectory, (root / "xdg" / "vexmund").string() + "/");
    EXPECT_EQ(byDir.settingsDirectory, "/srv/station");
    EXPECT_TRUE(fs::is_directory(root / "xdg" / "vexmund"));
}

// The installed copy: `cmake --install` into a temporary prefix, then the installed window and
// runner started as a user starts them (HOME in a temporary folder, XDG_CONFIG_HOME unset)
// against the installed simulator. An installed copy keeps Config.ini, config.dat and the
// runner's lock in ~/.config/vexmund and writes nothing under its prefix; it finds its English
// module in the prefix's library folder. A portable copy (a folder without the marker) keeps
// everything beside its program, as the build tree does.
#include "cli/DaemonControl.h"
#include "camsim/DaemonProcess.h"
#include "platform/PrivateProfile.h"
#include "settings/SettingsFile.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string BinaryDir = VEXMUND_BINARY_DIR;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every name under a folder, relative to it: what a program left behind shows up here. The
// XDG cache (~/.cache, where a font library may keep its cache) is never the tool's.
std::set<std::string> NamesUnder(const fs::path& root)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = fs::relative(it->path(), root).string();
        if (name == ".cache") {
            it.disable_recursion_pending();
            continue;
        }
        names.insert(name);
    }
    return names;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

int SearchTimeIn(const fs::path& folder)
{
    return vx::platform::GetPrivateProfileIntA("Config", "SearchTime", -1, (folder / "Config.ini").string());
}

// A config.dat whose title overlay is to be applied, as the editor leaves it.
void WritePreparedTitle(const fs::path& folder, const char* title)
{
    vx::settings::SettingsFile file(folder.string());
    file.settings().overlay.apply = 1;
    std::strncpy(file.settings().overlay.Title, title, sizeof file.settings().overlay.Title - 1);
    ASSERT_EQ(file.SaveSettings(), vx::settings::kSettingsSaved);
}

// A work folder per test (the user's HOME and what else the test makes) and a lab simulator.
class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = fs::temp_directory_path() /
               ("vx-install-work-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work);
        fs::create_directories(home());
    }
    void TearDown() override
    {
        daemon.reset();
        fs::remove_all(work);
    }

    fs::path home() const { return work / "home"; }
    fs::path userFolder() const { return home() / ".config" / "vexmund"; }

    // Two cameras on one adapter; the simulator's clock on the programs' time scale.
    void startLab(const fs::path& camsim, const char* timeScale)
    {
        const fs::path fleet = work / "lab.fleet";
        std::ofstream(fleet) << "localhost = 10.40.0.3\n[adapter eth0]\ndescription = Station adapter\n"
                                "address = 10.40.0.3 255.255.255.0\n"
                                "[camera]\nserial = ST1\nmac = 02:00:00:03:00:01\nip = 10.40.0.101\n"
                                "[camera]\nserial = ST2\nmac = 02:00:00:03:00:02\nip = 10.40.0.102\n";
        m_timeScale = timeScale;
        setenv("VEXMUND_TIME_SCALE", timeScale, 1);
        daemon = std::make_unique<vx::camsim::DaemonProcess>(
            std::vector<std::string>{"--fleet", fleet.string(), "--listen", "127.0.0.1:0", "--duration", "120"}, 30000,
            camsim.string());
        ASSERT_FALSE(daemon->address().empty()) << daemon->firstLine();
    }
    std::string control(const std::string& line) const { return vx::test::DaemonControl(daemon->address(), line); }

    // A program as a user starts it: HOME in the work folder, no XDG_CONFIG_HOME, the lab, a
    // bounded life. `environment` adds or overrides variables.
    CommandRun run(const fs::path& program, const std::string& arguments, const std::string& environment = "") const
    {
        std::string command = "env -u XDG_CONFIG_HOME HOME='" + home().string() +
                              "' VEXMUND_NET_GUARD=loopback QT_QPA_PLATFORM=offscreen LANG=C.UTF-8";
        if (daemon)
            command += " VEXMUND_LAB=" + daemon->address() + " VEXMUND_TIME_SCALE=" + m_timeScale;
        return RunCommand(command + " " + environment + " timeout -s KILL 120 '" + program.string() + "' " + arguments +
                          " </dev/null 2>&1");
    }

    // The window, offscreen, until its first search and logins are done: it writes its
    // picture and closes (the demo's hook), so it ends by itself.
    CommandRun runWindow(const fs::path& program) const
    {
        return run(program, "", "VEXMUND_DEMO_SCREENSHOT='" + (work / "window.png").string() + "'");
    }

    fs::path work;
    std::unique_ptr<vx::camsim::DaemonProcess> daemon;

private:
    std::string m_timeScale = "1";
};

// One install per test program, into a fresh prefix removed at the end.
class InstalledCopyTest : public ProgramRunTest {
protected:
    static void SetUpTestSuite()
    {
        prefix = fs::temp_directory_path() / ("vx-install-prefix-" + std::to_string(::getpid()));
        fs::remove_all(prefix);
        install = RunCommand(std::string(VEXMUND_CMAKE_COMMAND) + " --install '" + BinaryDir + "' --prefix '" +
                             prefix.string() + "' 2>&1");
    }
    static void TearDownTestSuite() { fs::remove_all(prefix); }

    void SetUp() override
    {
        ASSERT_EQ(install.status, 0) << install.out;
        ProgramRunTest::SetUp();
        before = NamesUnder(prefix);
    }
    void TearDown() override
    {
        // Nothing a program did may leave a file under the prefix.
        EXPECT_EQ(NamesUnder(prefix), before);
        ProgramRunTest::TearDown();
    }

    static fs::path bin() { return prefix / VEXMUND_INSTALL_BINDIR; }
    static fs::path moduleFolder() { return prefix / VEXMUND_INSTALL_MODULEDIR; }
    static fs::path share() { return prefix / VEXMUND_INSTALL_DATADIR; }

    static inline fs::path prefix;
    static inline CommandRun install;
    std::set<std::string> before;
};

// Desktop entry keys and values.
std::map<std::string, std::string> DesktopEntry(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    std::istringstream text(ReadText(file));
    for (std::string line; std::getline(text, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos && line[0] != '#')
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    return keys;
}

} // namespace

TEST_F(InstalledCopyTest, LaysOutProgramsModuleDesktopEntryIconAndMarker)
{
    for (const char* program : {"vexmund", "vexmund-cli", "camsim", "fwpack", "qrgen", "cfgdoc", "pcmconv"}) {
        EXPECT_TRUE(fs::is_regular_file(bin() / program)) << program;
        EXPECT_EQ(::access((bin() / program).c_str(), X_OK), 0) << program;
    }
    EXPECT_TRUE(fs::is_regular_file(moduleFolder() / "LANG_EN.so"));
    EXPECT_FALSE(fs::exists(bin() / "LANG_EN.so")) << "the module belongs in the library folder";
    EXPECT_TRUE(fs::is_regular_file(share() / "vexmund" / "installed"));
    EXPECT_TRUE(fs::is_regular_file(share() / "icons/hicolor/scalable/apps/vexmund.svg"));
    EXPECT_NE(ReadText(share() / "icons/hicolor/scalable/apps/vexmund.svg").find("<svg"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(share() / "doc/vexmund/install.md"));

    const fs::path desktop = share() / "applications" / "vexmund.desktop";
    ASSERT_TRUE(fs::is_regular_file(desktop));
    const std::map<std::string, std::string> entry = DesktopEntry(desktop);
    EXPECT_EQ(ReadText(desktop).rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(entry.count("Name"), 1u);
    EXPECT_EQ(entry.count("Type") ? entry.at("Type") : "", "Application");
    // The entry starts the installed window and names the installed icon.
    EXPECT_TRUE(entry.count("Exec") && fs::is_regular_file(bin() / entry.at("Exec"))) << "Exec";
    EXPECT_TRUE(entry.count("Icon") &&
                fs::is_regular_file(share() / "icons/hicolor/scalable/apps" / (entry.at("Icon") + ".svg")))
        << "Icon";
    ASSERT_EQ(entry.count("Categories"), 1u);
    EXPECT_EQ(entry.at("Categories").back(), ';');
}

TEST_F(InstalledCopyTest, RunnerKeepsConfigAndLockInTheUsersFolder)
{
    // --version touches nothing, not even the user's folder.
    const CommandRun version = run(bin() / "vexmund-cli", "--version");
    EXPECT_EQ(version.status, 0) << version.out;
    EXPECT_EQ(version.out, std::string("vexmund-cli ") + VEXMUND_PROJECT_VERSION + "\n");
    EXPECT_TRUE(NamesUnder(home()).empty());

    startLab(bin() / "camsim", "0.05");
    const CommandRun scan = run(bin() / "vexmund-cli", "scan");
    ASSERT_EQ(scan.status, 0) << scan.out;
    // The rows are the simulator's cameras.
    const std::string list = control("list");
    for (const char* serial : {"ST1", "ST2"}) {
        EXPECT_NE(list.find(std::string(" ") + serial + " "), std::string::npos) << list;
        EXPECT_NE(scan.out.find(std::string("\t") + serial + "\t"), std::string::npos) << scan.out;
    }
    // A fresh account: ~/.config and ~/.config/vexmund made private, the lock and the new
    // config.dat inside, nothing else in HOME.
    EXPECT_EQ(ModeOf(home() / ".config"), 0700u);
    EXPECT_EQ(ModeOf(userFolder()), 0700u);
    EXPECT_EQ(NamesUnder(home()), (std::set<std::string>{".config", ".config/vexmund", ".config/vexmund/config.dat",
                                                         ".config/vexmund/.vexmund-cli.lock"}));
    EXPECT_EQ(fs::file_size(userFolder() / "config.dat"), 16632u);

    // The runner reads that folder: Config.ini's search time is corrected there, and apply
    // sends the title prepared in its config.dat to the camera.
    std::ofstream(userFolder() / "Config.ini", std::ios::binary) << "[Config]\r\nSearchTime=3\r\n";
    WritePreparedTitle(userFolder(), "Installed copy");
    const CommandRun apply = run(bin() / "vexmund-cli", "apply --sections Overlay --serial ST1");
    EXPECT_EQ(apply.status, 0) << apply.out;
    EXPECT_NE(control("state ST1").find("title=Installed copy\n"), std::string::npos) << control("state ST1");
    EXPECT_EQ(control("state ST2").find("title=Installed copy\n"), std::string::npos);
    EXPECT_EQ(SearchTimeIn(userFolder()), 5);
}

// Where the installed runner's files go for each way a user may set it up.
TEST_F(InstalledCopyTest, RunnerFollowsXdgConfigHomeAndAnExplicitDir)
{
    startLab(bin() / "camsim", "0.05");
    fs::create_directories(work / "station");
    std::ofstream(work / "plain-file") << "x";
    const struct {
        const char* name;
        std::string environment;
        std::string arguments;
        fs::path folder; // where config.dat and the lock must appear; empty: refused
    } cases[] = {
        {"XDG_CONFIG_HOME", "XDG_CONFIG_HOME='" + (work / "xdg").string() + "'", "scan", work / "xdg" / "vexmund"},
        {"--dir wins over XDG_CONFIG_HOME", "XDG_CONFIG_HOME='" + (work / "xdg2").string() + "'",
         "scan --dir '" + (work / "station").string() + "'", work / "station"},
        {"HOME that is a file", "HOME='" + (work / "plain-file").string() + "'", "scan", {}},
    };
    for (const auto& c : cases) {
        const CommandRun scan = run(bin() / "vexmund-cli", c.arguments, c.environment);
        if (c.folder.empty()) {
            EXPECT_EQ(scan.status, 2) << c.name << "\n" << scan.out;
            EXPECT_NE(scan.out.find("the settings folder " + (work / "plain-file").string() + "/.config cannot be made"),
                      std::string::npos)
                << c.name << "\n" << scan.out;
            continue;
        }
        EXPECT_EQ(scan.status, 0) << c.name << "\n" << scan.out;
        EXPECT_TRUE(fs::is_regular_file(c.folder / "config.dat")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(c.folder / ".vexmund-cli.lock")) << c.name;
    }
    EXPECT_FALSE(fs::exists(work / "xdg2")) << "an explicit --dir makes no folder of the user's";
    EXPECT_TRUE(NamesUnder(home()).empty()) << "HOME is not used while XDG_CONFIG_HOME or --dir names the folder";
}

TEST_F(InstalledCopyTest, WindowKeepsItsSettingsInTheUsersFolderAndLoadsTheInstalledModule)
{
    startLab(bin() / "camsim", "0.2");
    // A fresh account: the window makes the folder and writes its config.dat there.
    const CommandRun first = runWindow(bin() / "vexmund");
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(fs::is_regular_file(work / "window.png")) << "the window did not come up:\n" << first.out;
    EXPECT_EQ(ModeOf(userFolder()), 0700u);
    EXPECT_EQ(fs::file_size(userFolder() / "config.dat"), 16632u);

    // English chosen in the user's Config.ini, and a search time out of range that the window
    // writes back there: the installed module loads (no complaint), the value is corrected.
    std::ofstream(userFolder() / "Config.ini", std::ios::binary) << "[Config]\r\nSearchTime=3\r\nLangue=1\r\n";
    const CommandRun english = runWindow(bin() / "vexmund");
    ASSERT_EQ(english.status, 0) << english.out;
    EXPECT_EQ(english.out.find("English module"), std::string::npos) << english.out;
    EXPECT_EQ(SearchTimeIn(userFolder()), 5);

    // Without the installed module the window names the very file it looked for.
    const fs::path module = moduleFolder() / "LANG_EN.so";
    fs::rename(module, work / "LANG_EN.so");
    const CommandRun without = runWindow(bin() / "vexmund");
    fs::rename(work / "LANG_EN.so", module);
    ASSERT_EQ(without.status, 0) << without.out;
    EXPECT_NE(without.out.find("the English module " + module.string() + " cannot be loaded"), std::string::npos)
        << without.out;
    EXPECT_EQ(NamesUnder(home()), (std::set<std::string>{".config", ".config/vexmund", ".config/vexmund/config.dat",
                                                         ".config/vexmund/Config.ini"}));
}

// A copy of the build tree's programs in a folder without the marker: everything beside the
// program, as in the build tree, and nothing in HOME. The copy is made of hard links inside the
// build tree (the programs find their folder through /proc/self/exe, which names the link).
class PortableCopyTest : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        copy = fs::path(BinaryDir) / ("portable-" + std::to_string(::getpid())) / "bin";
        fs::remove_all(copy.parent_path());
        fs::create_directories(copy);
        for (const char* name : {"vexmund", "vexmund-cli", "LANG_EN.so"}) {
            std::error_code error;
            fs::create_hard_link(fs::path(BinaryDir) / "bin" / name, copy / name, error);
            if (error)
                fs::copy_file(fs::path(BinaryDir) / "bin" / name, copy / name);
        }
    }
    void TearDown() override
    {
        fs::remove_all(copy.parent_path());
        ProgramRunTest::TearDown();
    }
    fs::path copy;
};

TEST_F(PortableCopyTest, KeepsSettingsLockAndModuleBesideTheProgram)
{
    startLab(fs::path(BinaryDir) / "bin" / "camsim", "0.2");
    const CommandRun scan = run(copy / "vexmund-cli", "scan");
    EXPECT_EQ(scan.status, 0) << scan.out;
    EXPECT_TRUE(fs::is_regular_file(copy / "config.dat"));
    EXPECT_TRUE(fs::is_regular_file(copy / ".vexmund-cli.lock"));

    std::ofstream(copy / "Config.ini", std::ios::binary) << "[Config]\r\nSearchTime=3\r\nLangue=1\r\n";
    const CommandRun window = runWindow(copy / "vexmund");
    EXPECT_EQ(window.status, 0) << window.out;
    EXPECT_TRUE(fs::is_regular_file(work / "window.png")) << window.out;
    EXPECT_EQ(SearchTimeIn(copy), 5);
    EXPECT_EQ(window.out.find("English module"), std::string::npos) << window.out;
    EXPECT_TRUE(NamesUnder(home()).empty());
}

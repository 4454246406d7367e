/*
 * These tests cover how the program starts from the settings folder. ReadStartupSettings reads the
 * [Config] keys of the ini file, corrects and writes back a bad SearchTime, and takes the language
 * from the file or else from the system language id. It loads the English string module only when
 * the module file passes CheckModuleImage, and otherwise falls back to the built-in Chinese texts.
 * WriteLanguageChoice writes only when the Begin key is set. Each test runs in a temporary folder,
 * and TearDown restores the built-in strings so a loaded module cannot leak into later tests.
 */
#include "TempDir.h"

#include "core/IniSettings.h"
#include "platform/PrivateProfile.h"
#include "platform/SystemLanguage.h"
#include "resources/StringIds.h"
#include "resources/ModuleFileCheck.h"
#include "resources/StringTables.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

using namespace vx;
using namespace vx::core;

namespace {

class StartupSettingsTest : public TempDirTest {
protected:
    void TearDown() override
    {
        res::UseBuiltInStrings();
        TempDirTest::TearDown();
    }
    // Reads an integer from the [Config] section. The tests pass -1 as the default to mean the key
    // is absent.
    int iniInt(const char* key, int def) { return platform::GetPrivateProfileIntA("Config", key, def, IniPath(dir)); }
    void installEnglishModule()
    {
        std::filesystem::copy_file(std::string(VEXMUND_BINARY_DIR) + "/bin/" + res::EnglishModuleFile,
                                   root / res::EnglishModuleFile);
    }
};

} // namespace

TEST_F(StartupSettingsTest, SearchTimeOutOfRangeBecomesFiveAndIsWrittenBack)
{
    struct Case {
        const char* ini;  // nullptr: no file at all
        int used;
        int stored;       // -1: key absent afterwards
    } cases[] = {
        {"[Config]\r\nSearchTime=3\r\n", 5, 5},
        {"[Config]\r\nSearchTime=500\r\n", 5, 5},
        {"[Config]\r\nSearchTime=120\r\n", 120, 120},
        {"[Config]\r\nSearchTime=007\r\n", 7, 7},
        {"[Config]\r\nLangue=0\r\n", 5, -1},   // missing key: 5, not written
        {nullptr, 5, -1},                      // missing file: defaults, nothing written
    };
    for (const Case& c : cases) {
        // The file is removed before each case, so every case starts from its own content or from
        // no file.
        std::filesystem::remove(root / IniFileName);
        if (c.ini)
            writeFile(IniFileName, c.ini);
        const StartupResult result = ReadStartupSettings(dir, 2052);
        EXPECT_EQ(result.searchTime, c.used) << (c.ini ? c.ini : "(no file)");
        EXPECT_EQ(iniInt("SearchTime", -1), c.stored) << (c.ini ? c.ini : "(no file)");
        if (!c.ini) {
            // Reading defaults must not create an ini file that did not exist.
            EXPECT_FALSE(std::filesystem::exists(root / IniFileName));
        }
    }
}

TEST_F(StartupSettingsTest, LanguageComesFromTheFileOrTheSystem)
{
    installEnglishModule();
    struct Case {
        const char* ini;
        const char* locale;
        int language;
    } cases[] = {
        {"[Config]\r\n", "zh_CN.UTF-8", 0},
        {"[Config]\r\n", "zh_TW.UTF-8", 0},
        {"[Config]\r\n", "zh_HK.UTF-8", 0},
        {"[Config]\r\n", "en_US.UTF-8", 1},
        {"[Config]\r\n", "zh_SG.UTF-8", 1},
        {"[Config]\r\nLangue=0\r\n", "en_US.UTF-8", 0},
        {"[Config]\r\nLangue=1\r\n", "zh_CN.UTF-8", 1},
        {"[Config]\r\nLangue=7\r\n", "en_US.UTF-8", 0}, // anything else is Chinese
    };
    for (const Case& c : cases) {
        writeFile(IniFileName, c.ini);
        const StartupResult result = ReadStartupSettings(dir, platform::LanguageIdForLocale(c.locale));
        EXPECT_EQ(result.language, c.language) << c.ini << " " << c.locale;
        EXPECT_EQ(res::EnglishModuleActive(), c.language == 1) << c.ini << " " << c.locale;
        EXPECT_EQ(res::LoadText(ids::SearchDevices), c.language == 1 ? "Search Devices" : "设备搜索");
        // A derived language is never written back.
        EXPECT_EQ(readFile(IniFileName), c.ini);
    }
}

TEST_F(StartupSettingsTest, MissingEnglishModuleFallsBackToChinese)
{
    writeFile(IniFileName, "[Config]\r\nLangue=1\r\n");
    // Langue=1 without a module file falls back to language 0 and the built-in Chinese texts.
    const StartupResult result = ReadStartupSettings(dir, 1033);
    EXPECT_FALSE(result.englishModuleLoaded);
    EXPECT_EQ(result.language, 0);
    EXPECT_EQ(res::LoadText(ids::SysConfigTitle), "系统配置");

    writeFile(res::EnglishModuleFile, "not a shared library");
    EXPECT_FALSE(ReadStartupSettings(dir, 1033).englishModuleLoaded);
    EXPECT_EQ(res::LoadText(ids::Save), "保存");
    // An unknown string id gives an empty text.
    EXPECT_TRUE(res::LoadText(999999).isEmpty());
}

TEST_F(StartupSettingsTest, LanguageButtonsWriteOnlyWhenBeginIsSet)
{
    writeFile(IniFileName, "[Config]\r\nLangue=0\r\n");
    // Without Begin=1, the call returns false and Langue keeps its old value.
    EXPECT_FALSE(WriteLanguageChoice(dir, 1));
    EXPECT_EQ(iniInt("Langue", -1), 0);

    writeFile(IniFileName, "[Config]\r\nLangue=0\r\nBegin=1\r\n");
    EXPECT_TRUE(WriteLanguageChoice(dir, 1));
    EXPECT_EQ(iniInt("Langue", -1), 1);
    EXPECT_TRUE(WriteLanguageChoice(dir, 0));
    EXPECT_EQ(iniInt("Langue", -1), 0);
}

TEST_F(StartupSettingsTest, DamagedOrStrangeEnglishModuleMeansChineseAndLanguageZero)
{
    installEnglishModule();
    const std::string good = readFile(res::EnglishModuleFile);
    // The module must be larger than 4096 bytes, so that cutting it to its first 4096 bytes is a
    // real truncation.
    ASSERT_GT(good.size(), 4096u);
    const std::filesystem::path module = root / res::EnglishModuleFile;

    // Each form replaces the module; each must give the built-in texts, never a crash
    // (the loader touching pages past a cut file) or a hang (a FIFO).
    const std::function<void()> damages[] = {
        [&] { writeFile(res::EnglishModuleFile, good.substr(0, good.size() / 2)); },
        [&] { writeFile(res::EnglishModuleFile, good.substr(0, good.size() - 1)); },
        [&] { writeFile(res::EnglishModuleFile, good.substr(0, 4096)); },
        [&] { writeFile(res::EnglishModuleFile, good.substr(0, 64)); },
        [&] { writeFile(res::EnglishModuleFile, ""); },
        [&] { ASSERT_EQ(::mkfifo(module.c_str(), 0600), 0); },
        [&] { std::filesystem::create_directory(module); },
    };
    writeFile(IniFileName, "[Config]\r\nLangue=1\r\n");
    int form = 0;
    for (const auto& damage : damages) {
        // remove_all is needed because the previous form may have left a FIFO or a directory. An
        // ASSERT inside a damage lambda returns only from that lambda.
        std::filesystem::remove_all(module);
        damage();
        // Each damaged form must give language 0 and the Chinese texts, even though the file asks
        // for 1.
        const StartupResult result = ReadStartupSettings(dir, 1033);
        EXPECT_FALSE(result.englishModuleLoaded) << "form " << form;
        EXPECT_EQ(result.language, 0) << "form " << form;
        EXPECT_EQ(res::LoadText(ids::Save), "保存") << "form " << form;
        ++form;
    }

    // The intact module still loads through the check.
    std::filesystem::remove_all(module);
    writeFile(res::EnglishModuleFile, good);
    EXPECT_TRUE(ReadStartupSettings(dir, 1033).englishModuleLoaded);
}

TEST(ModuleFileCheck, RefusesHeadersThatDoNotFitTheFile)
{
    std::ifstream in(std::string(VEXMUND_BINARY_DIR) + "/bin/" + res::EnglishModuleFile, std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    // The undamaged image passes first, so each case below fails only because of its single
    // damage.
    ASSERT_TRUE(res::CheckModuleImage(good, reason)) << reason;

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"not ELF", [](auto& b) { b[1] = 'X'; }},
        {"other class", [](auto& b) { b[EI_CLASS] = ELFCLASS32; }},
        {"other byte order", [](auto& b) { b[EI_DATA] = ELFDATA2MSB; }},
        {"executable, not shared", [](auto& b) { b[offsetof(Elf64_Ehdr, e_type)] = ET_EXEC; }},
        {"other machine", [](auto& b) { b[offsetof(Elf64_Ehdr, e_machine)] ^= 0x55; }},
        {"program headers beyond the end", [](auto& b) { b[offsetof(Elf64_Ehdr, e_phoff) + 3] = 0x7f; }},
        {"cut in a segment", [](auto& b) { b.resize(b.size() / 3); }},
        {"cut in the section headers", [](auto& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        // reason is cleared for each case, so every refusal must give its own reason.
        reason.clear();
        EXPECT_FALSE(res::CheckModuleImage(bytes, reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
}

// The folder may be named without its trailing slash (the runner's --dir): the settings and
// the English module are still the ones inside it. Files planted beside the folder under the
// names a text join would make ("stationConfig.ini", "stationLANG_EN.so") are never read,
// loaded or written.
TEST_F(StartupSettingsTest, FolderWithoutTrailingSlashUsesOnlyTheFilesInsideIt)
{
    const std::string folder = (root / "station").string();
    std::filesystem::create_directories(folder);
    // folder + IniFileName has no separator, so this writes the ini planted beside the folder. It
    // holds Begin=1 and a different SearchTime.
    std::ofstream(folder + IniFileName, std::ios::binary) << "[Config]\r\nLangue=1\r\nSearchTime=77\r\nBegin=1\r\n";
    std::filesystem::copy_file(std::string(VEXMUND_BINARY_DIR) + "/bin/" + res::EnglishModuleFile,
                               folder + res::EnglishModuleFile);
    const std::string plantedIni = readFile("station" + std::string(IniFileName));
    // The file inside the folder has SearchTime=9 and no Begin key, so every correct read gives 9
    // and WriteLanguageChoice returns false.
    std::ofstream(folder + "/" + IniFileName, std::ios::binary) << "[Config]\r\nLangue=1\r\nSearchTime=9\r\n";

    // Both spellings of the folder, with and without the trailing slash, must behave the same.
    for (const std::string& given : {folder, folder + "/"}) {
        const StartupResult result = ReadStartupSettings(given, 2052);
        EXPECT_EQ(result.searchTime, 9) << given;
        EXPECT_FALSE(result.englishModuleLoaded) << given << ": the module beside the folder was loaded";
        EXPECT_EQ(result.language, 0) << given;
        EXPECT_FALSE(WriteLanguageChoice(given, 0)) << given << ": the folder's file has no Begin key";
    }
    // The planted file beside the folder must be left byte-for-byte unchanged.
    EXPECT_EQ(readFile("station" + std::string(IniFileName)), plantedIni);

    // With the module inside the folder, the bare name loads it.
    std::filesystem::copy_file(std::string(VEXMUND_BINARY_DIR) + "/bin/" + res::EnglishModuleFile,
                               folder + "/" + res::EnglishModuleFile);
    EXPECT_TRUE(ReadStartupSettings(folder, 2052).englishModuleLoaded);
}

// An installed copy keeps its settings and its module apart: the module is looked for only in
// the module folder, and the path it was looked for at is reported for language 1.
TEST_F(StartupSettingsTest, ModuleFolderApartFromTheSettingsFolder)
{
    const std::filesystem::path modules = root / "lib-vexmund";
    std::filesystem::create_directories(modules);
    // A module beside the settings must not count once a separate module folder is given.
    installEnglishModule(); // beside the settings: must not count
    writeFile(IniFileName, "[Config]\r\nLangue=1\r\nSearchTime=3\r\n");

    const StartupResult missing = ReadStartupSettings(dir, 2052, modules.string());
    EXPECT_FALSE(missing.englishModuleLoaded) << "the module beside the settings was loaded";
    EXPECT_EQ(missing.language, 0);
    // The path the module was looked for at is reported, pointing into the module folder.
    EXPECT_EQ(missing.englishModulePath, (modules / res::EnglishModuleFile).string());
    // SearchTime=3 is corrected to 5 in the settings folder's file, not in the module folder.
    EXPECT_EQ(iniInt("SearchTime", -1), 5) << "the settings folder is still the one read and written";

    std::filesystem::rename(root / res::EnglishModuleFile, modules / res::EnglishModuleFile);
    const StartupResult loaded = ReadStartupSettings(dir, 2052, modules.string());
    EXPECT_TRUE(loaded.englishModuleLoaded);
    EXPECT_EQ(loaded.language, 1);
    EXPECT_EQ(res::LoadText(ids::SearchDevices), "Search Devices");

    // Chinese asks for no module at all.
    writeFile(IniFileName, "[Config]\r\nLangue=0\r\n");
    // Langue=0 looks for no module, so the reported path is empty.
    EXPECT_TRUE(ReadStartupSettings(dir, 1033, modules.string()).englishModulePath.empty());
    EXPECT_EQ(res::LoadText(ids::SearchDevices), "设备搜索");
}

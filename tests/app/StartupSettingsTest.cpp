#include "TempDir.h"

#include "app/IniSettings.h"
#include "platform/PrivateProfile.h"
#include "platform/SystemLanguage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <filesystem>

using namespace vx;
using namespace vx::app;

namespace {

class StartupSettingsTest : public TempDirTest {
protected:
    void TearDown() override
    {
        res::UseBuiltInStrings();
        TempDirTest::TearDown();
    }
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
        std::filesystem::remove(root / IniFileName);
        if (c.ini)
            writeFile(IniFileName, c.ini);
        const StartupResult result = ReadStartupSettings(dir, 2052);
        EXPECT_EQ(result.searchTime, c.used) << (c.ini ? c.ini : "(no file)");
        EXPECT_EQ(iniInt("SearchTime", -1), c.stored) << (c.ini ? c.ini : "(no file)");
        if (!c.ini) {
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
    const StartupResult result = ReadStartupSettings(dir, 1033);
    EXPECT_FALSE(result.englishModuleLoaded);
    EXPECT_EQ(result.language, 0);
    EXPECT_EQ(res::LoadText(ids::SysConfigTitle), "系统配置");

    writeFile(res::EnglishModuleFile, "not a shared library");
    EXPECT_FALSE(ReadStartupSettings(dir, 1033).englishModuleLoaded);
    EXPECT_EQ(res::LoadText(ids::Save), "保存");
    EXPECT_TRUE(res::LoadText(999999).isEmpty());
}

TEST_F(StartupSettingsTest, LanguageButtonsWriteOnlyWhenBeginIsSet)
{
    writeFile(IniFileName, "[Config]\r\nLangue=0\r\n");
    EXPECT_FALSE(WriteLanguageChoice(dir, 1));
    EXPECT_EQ(iniInt("Langue", -1), 0);

    writeFile(IniFileName, "[Config]\r\nLangue=0\r\nBegin=1\r\n");
    EXPECT_TRUE(WriteLanguageChoice(dir, 1));
    EXPECT_EQ(iniInt("Langue", -1), 1);
    EXPECT_TRUE(WriteLanguageChoice(dir, 0));
    EXPECT_EQ(iniInt("Langue", -1), 0);
}

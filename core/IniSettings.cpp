#include "core/IniSettings.h"

#include "platform/PrivateProfile.h"
#include "resources/StringTables.h"

#include <filesystem>

namespace vx::core {

using platform::GetPrivateProfileIntA;
using platform::WritePrivateProfileStringA;

namespace {

// The folder is given with or without its trailing slash ("--dir /opt/vx" from the runner's
// command line, the executable's folder with one); pasted on as text, the first would name
// "/opt/vxConfig.ini" beside the folder, a file anyone who can write next to it controls.
std::string InFolder(const std::string& directory, const char* name)
{
    return (std::filesystem::path(directory) / name).string();
}

} // namespace

std::string IniPath(const std::string& directory)
{
    return InFolder(directory, IniFileName);
}

int LanguageForLangId(uint16_t langId)
{
    return (langId == 2052 || langId == 1028 || langId == 3076) ? 0 : 1;
}

StartupResult ReadStartupSettings(const std::string& directory, uint16_t systemLangId,
                                  const std::string& moduleDirectory)
{
    StartupResult result;
    const std::string ini = IniPath(directory);

    result.searchTime = GetPrivateProfileIntA(IniSection, "SearchTime", DefaultSearchTime, ini);
    if (result.searchTime < MinSearchTime || result.searchTime > MaxSearchTime) {
        result.searchTime = DefaultSearchTime;
        WritePrivateProfileStringA(IniSection, "SearchTime", "5", ini);
    }

    result.readBack = GetPrivateProfileIntA(IniSection, "ReadBack", 1, ini) != 0;

    result.language = GetPrivateProfileIntA(IniSection, "Langue", -1, ini);
    if (result.language == -1)
        result.language = LanguageForLangId(systemLangId);

    const std::string modules = moduleDirectory.empty() ? directory : moduleDirectory;
    if (result.language == 1)
        result.englishModulePath = EnglishModulePath(modules);
    result.language = SelectLanguage(result.language, modules);
    result.englishModuleLoaded = result.language == 1;
    return result;
}

std::string EnglishModulePath(const std::string& moduleDirectory)
{
    return InFolder(moduleDirectory, res::EnglishModuleFile);
}

int SelectLanguage(int language, const std::string& moduleDirectory)
{
    // Without its module the tool runs in Chinese throughout, so that the language flag
    // (remote configuration) matches the texts the user sees.
    if (language == 1 && res::LoadEnglishModule(EnglishModulePath(moduleDirectory)))
        return 1;
    res::UseBuiltInStrings();
    return 0;
}

bool WriteLanguageChoice(const std::string& directory, int chosenLanguage)
{
    const std::string ini = IniPath(directory);
    if (GetPrivateProfileIntA(IniSection, "Begin", 0, ini) == 0)
        return false;
    return WritePrivateProfileStringA(IniSection, "Langue", chosenLanguage == 1 ? "1" : "0", ini);
}

} // namespace vx::core

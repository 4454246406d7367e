#pragma once
// The tool's own settings in "Config.ini" in the settings folder (section "Config"; beside the
// executable of a portable copy, platform/SettingsLocation.h): the
// search time and the language, read once at start-up, and the rules that write them back.
// The search time may change while the tool runs (system configuration dialog); the
// language is fixed for the run.

#include <atomic>
#include <cstdint>
#include <string>

namespace vx::core {

inline constexpr int DefaultSearchTime = 5;
inline constexpr int MinSearchTime = 5;
inline constexpr int MaxSearchTime = 120;
inline constexpr const char* IniFileName = "Config.ini";
inline constexpr const char* IniSection = "Config";

// Language 0 Chinese, 1 English.
int LanguageForLangId(uint16_t langId);

// Process-wide settings, shared by the window and the threads that search.
class IniSettings final {
public:
    int searchTime() const { return m_searchTime.load(std::memory_order_relaxed); }
    void setSearchTime(int seconds) { m_searchTime.store(seconds, std::memory_order_relaxed); }
    int language() const { return m_language; }
    void setLanguage(int language) { m_language = language; }
    bool readBack() const { return m_readBack; }
    void setReadBack(bool on) { m_readBack = on; }

private:
    std::atomic<int> m_searchTime{DefaultSearchTime};
    int m_language = 0;
    bool m_readBack = true;
};

struct StartupResult {
    int searchTime = DefaultSearchTime;
    int language = 0;
    bool englishModuleLoaded = false;
    // Accepted changes are read back from the cameras ("ReadBack", default 1; 0 keeps the
    // commands' plain timing, without the proof).
    bool readBack = true;
    // The module that language 1 asked for, loaded or not (empty for language 0): where an
    // installed copy looked, for the message when it is missing.
    std::string englishModulePath;
};

// Start-up: reads "SearchTime" (out of range → 5, written back) and "Langue"
// (missing → from the system language, not written; not 0 or 1 → 0), then selects the
// resource module (the English module in `directory` for language 1; when it cannot be
// loaded the built-in texts stay, the language becomes 0 and the tool keeps running).
// `moduleDirectory` is the English module's folder (an installed copy's library folder);
// empty means `directory`, where a portable copy keeps it beside its settings.
StartupResult ReadStartupSettings(const std::string& directory, uint16_t systemLangId,
                                  const std::string& moduleDirectory = {});

// Makes the texts of `language` active: the English module in `moduleDirectory` for 1, the
// built-in texts otherwise. Returns the language in effect (0 when the module did not load).
int SelectLanguage(int language, const std::string& moduleDirectory);
std::string EnglishModulePath(const std::string& moduleDirectory);

// "Langue" written by the hidden language buttons: only while "Begin" is non-zero.
// Returns true when the key was written.
bool WriteLanguageChoice(const std::string& directory, int chosenLanguage);

std::string IniPath(const std::string& directory);

} // namespace vx::core

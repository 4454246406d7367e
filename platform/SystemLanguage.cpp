/*
 * Maps a locale name to a Windows language identifier by its part before any '.' or '@', looked up
 * in a fixed table. Anything unknown, including an empty locale, gets 1033, the table's en_US.
 */
#include "platform/SystemLanguage.h"

#include <cstdlib>

namespace vx::platform {

uint16_t LanguageIdForLocale(std::string_view locale)
{
    // "zh_CN.UTF-8@euro" → "zh_CN"
    const size_t end = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, end);
    struct Known {
        std::string_view name;
        uint16_t id;
    };
    static constexpr Known known[] = {
        {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"en_US", 1033},
        {"zh_SG", 4100}, {"en_GB", 2057}, {"de_DE", 1031}, {"fr_FR", 1036}, {"ja_JP", 1041},
    };
    for (const Known& k : known)
        if (k.name == name)
            return k.id;
    return 1033;
}

uint16_t GetSystemDefaultLangID()
{
    // The first variable set to a non-empty value decides; an empty one falls through to the next.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LanguageIdForLocale(value);
    }
    return 1033;
}

} // namespace vx::platform

#pragma once
// The system's default language identifier, as Windows numbers languages. On Linux the
// locale's language and region stand for it (LC_ALL, then LC_MESSAGES, then LANG):
// zh_CN 2052, zh_TW 1028, zh_HK 3076, en_US 1033; any other locale (zh_SG included) gives a
// non-Chinese identifier.

#include <cstdint>
#include <string_view>

namespace vx::platform {

uint16_t LanguageIdForLocale(std::string_view locale);
uint16_t GetSystemDefaultLangID();

} // namespace vx::platform

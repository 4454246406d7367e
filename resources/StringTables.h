#pragma once
// The active string table of the process. The built-in Chinese table is always present;
// the English module, when the language asks for it and the module loads, replaces it.
// A text missing from the English module falls back to the built-in text, and an unknown
// identifier gives an empty text (as a missing Windows string resource does).

#include "resources/StringEntry.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>

namespace vx::res {

std::span<const VxStringEntry> ChineseStrings();

// File name of the English module, looked for in the executable's directory.
inline constexpr const char* EnglishModuleFile = "LANG_EN.so";

// Loads the English module from the given path and makes it the active table. Returns
// false (and keeps the built-in texts) when the module is missing or malformed.
bool LoadEnglishModule(const std::string& path);
// Makes the built-in Chinese table the active one again.
void UseBuiltInStrings();
bool EnglishModuleActive();

QString LoadText(uint32_t id);

} // namespace vx::res

#pragma once
// Private profile ("INI") files with the semantics of the Windows calls the tool was written
// against: sections and keys match case-insensitively; an integer is read from the leading
// decimal digits of the value (an optional minus sign, then digits; no digits reads as 0);
// a missing file, section or key gives the default. Writing creates the file and the
// section when needed, replaces the value of an existing key and keeps every other line.

#include <string>
#include <string_view>

namespace vx::platform {

int GetPrivateProfileIntA(std::string_view section, std::string_view key, int defaultValue,
                          const std::string& path);

// Copies the value (or the default) into out; returns false when the key was not found.
bool GetPrivateProfileStringA(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::string& out, const std::string& path);

// Returns false when the file cannot be written (read-only, a directory, no such folder).
bool WritePrivateProfileStringA(std::string_view section, std::string_view key, std::string_view value,
                                const std::string& path);

// True when nobody may write the file: the Windows read-only attribute, which holds even
// for a process running as root.
bool IsReadOnlyFile(const std::string& path);

} // namespace vx::platform

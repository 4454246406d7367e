#pragma once
// Version texts "a.b.c.d" of firmware packages and cameras, compared number by number.

#include <array>
#include <string_view>

namespace vx::upgrade {

// 1 when a is higher, -1 when b is higher, 0 when equal, -2 when either text is empty. Each
// text is read as up to four decimal numbers separated by dots (missing or unreadable numbers
// count as 0, as a C "%d.%d.%d.%d" scan leaves them).
int CompareVersions(std::string_view a, std::string_view b);

// A version text read once, for comparing it with many others.
struct ParsedVersion {
    bool empty = true;
    std::array<int, 4> numbers{};
};
ParsedVersion ParseVersion(std::string_view text);
// The same results as CompareVersions on the texts.
int CompareVersions(const ParsedVersion& a, const ParsedVersion& b);

} // namespace vx::upgrade

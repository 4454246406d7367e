#include "firmware/upgrade/CompareVersions.h"

#include <array>
#include <cstdio>
#include <string>

namespace vx::upgrade {
ParsedVersion ParseVersion(std::string_view text)
{
    ParsedVersion parsed;
    parsed.empty = text.empty();
    const std::string copy(text);
    // The scan stops at the first piece it cannot read; what it did not reach stays 0.
    (void)std::sscanf(copy.c_str(), "%d.%d.%d.%d", &parsed.numbers[0], &parsed.numbers[1], &parsed.numbers[2],
                      &parsed.numbers[3]);
    return parsed;
}

int CompareVersions(const ParsedVersion& a, const ParsedVersion& b)
{
    if (a.empty || b.empty)
        return -2;
    for (size_t i = 0; i < a.numbers.size(); ++i) {
        if (a.numbers[i] > b.numbers[i])
            return 1;
        if (a.numbers[i] < b.numbers[i])
            return -1;
    }
    return 0;
}

int CompareVersions(std::string_view a, std::string_view b)
{
    return CompareVersions(ParseVersion(a), ParseVersion(b));
}

} // namespace vx::upgrade

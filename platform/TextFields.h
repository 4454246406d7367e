#pragma once
// The two small text rules every line-based format here reads by (profile files, the
// simulator's HTTP and RTSP heads): blanks around a field do not count, and names compare
// without regard to ASCII case (bytes beyond ASCII compare as they are).

#include <cctype>
#include <string_view>

namespace vx::platform {

// The field without leading blanks and tabs, and without trailing blanks, tabs and a CR.
inline std::string_view TrimField(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 128 && y < 128 ? std::tolower(x) != std::tolower(y) : x != y)
            return false;
    }
    return true;
}

} // namespace vx::platform

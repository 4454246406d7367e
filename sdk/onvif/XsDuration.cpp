#include "sdk/onvif/XsDuration.h"

#include <cmath>

namespace vx::onvif {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<std::chrono::seconds> ParseXsDuration(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty() || text.front() != 'P')
        return std::nullopt;
    text.remove_prefix(1);
    constexpr double Day = 86400;
    bool inTime = false;
    bool anyPart = false;
    double total = 0;
    // Designators in the order they must appear, before and after 'T'.
    std::string_view dateOrder = "YMD";
    std::string_view timeOrder = "HMS";
    while (!text.empty()) {
        if (text.front() == 'T') {
            if (inTime || text.size() == 1)
                return std::nullopt;
            inTime = true;
            text.remove_prefix(1);
            continue;
        }
        size_t at = 0;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        size_t fractionEnd = at;
        if (at < text.size() && text[at] == '.') {
            fractionEnd = at + 1;
            while (fractionEnd < text.size() && isDigit(text[fractionEnd]))
                ++fractionEnd;
        }
        if (at == 0 || at > 9 || fractionEnd >= text.size())
            return std::nullopt;
        const char designator = text[fractionEnd];
        std::string_view& order = inTime ? timeOrder : dateOrder;
        const size_t position = order.find(designator);
        if (position == std::string_view::npos)
            return std::nullopt;
        if (fractionEnd != at && designator != 'S')
            return std::nullopt; // only seconds may have a fraction
        order.remove_prefix(position + 1);
        double value = 0;
        for (size_t i = 0; i < at; ++i)
            value = value * 10 + (text[i] - '0');
        double scale = 0.1;
        for (size_t i = at + 1; i < fractionEnd; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
        switch (inTime ? designator : static_cast<char>(designator | 0x20)) {
        case 'y': total += value * 365 * Day; break;
        case 'm': total += value * 30 * Day; break;
        case 'd': total += value * Day; break;
        case 'H': total += value * 3600; break;
        case 'M': total += value * 60; break;
        case 'S': total += value; break;
        default: return std::nullopt;
        }
        anyPart = true;
        text.remove_prefix(fractionEnd + 1);
    }
    if (!anyPart)
        return std::nullopt;
    return std::chrono::seconds(static_cast<int64_t>(std::ceil(total)));
}

} // namespace vx::onvif

/*
 * Reads POSIX TZ texts into a standard offset in minutes east of UTC, and writes offsets back as
 * "UTC±H[:MM]" texts. ShownTimeZone joins the two: it keeps a text set over ONVIF only while
 * ParsePosixZone still gives that text the offset in use.
 */
#include "camsim/PosixTimeZone.h"

namespace vx::camsim {
namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at `at` (at most `most` of them) as a number; false when there are none.
bool digits(std::string_view text, size_t& at, size_t most, int& value)
{
    // Reads at most `most` digits, so "123" with most 2 yields 12 and leaves `at` on the 3. value
    // is zeroed even when nothing is read.
    const size_t start = at;
    value = 0;
    while (at < text.size() && isDigit(text[at]) && at - start < most)
        value = value * 10 + (text[at++] - '0');
    return at > start;
}

} // namespace

bool ParsePosixZone(std::string_view tz, int& eastMinutes)
{
    // Empty or overlong texts, and any text with blanks or non-ASCII bytes, are refused before
    // scanning starts.
    if (tz.empty() || tz.size() > 64)
        return false;
    for (char c : tz)
        if (c < 0x21 || c > 0x7e)
            return false;
    size_t at = 0;
    // The standard zone's name: three or more letters, or <...> with letters, digits, + and -.
    if (tz[0] == '<') {
        const size_t close = tz.find('>');
        // close < 4 requires at least three characters between the brackets; "<+0330>" has five.
        if (close == std::string_view::npos || close < 4)
            return false;
        for (size_t i = 1; i < close; ++i)
            if (!isAlpha(tz[i]) && !isDigit(tz[i]) && tz[i] != '+' && tz[i] != '-')
                return false;
        at = close + 1;
    } else {
        while (at < tz.size() && isAlpha(tz[at]))
            ++at;
        if (at < 3)
            return false;
    }
    int sign = 1;
    if (at < tz.size() && (tz[at] == '+' || tz[at] == '-'))
        sign = tz[at++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0, seconds = 0;
    if (!digits(tz, at, 2, hours))
        return false;
    if (at < tz.size() && tz[at] == ':') {
        ++at;
        if (!digits(tz, at, 2, minutes) || minutes > 59)
            return false;
        if (at < tz.size() && tz[at] == ':') {
            ++at;
            if (!digits(tz, at, 2, seconds) || seconds > 59)
                return false;
        }
    }
    // What follows names the daylight-saving zone and its rules: kept, not simulated.
    if (at < tz.size() && !isAlpha(tz[at]) && tz[at] != '<' && tz[at] != ',')
        return false;
    // POSIX counts west of UTC as positive.
    const int east = -sign * (hours * 60 + minutes);
    // Example: "<+0330>-3:30" gives sign -1, 3 h and 30 min, so east = +210, while "EST5" gives
    // -300.
    if (east < -12 * 60 || east > 14 * 60)
        return false;
    eastMinutes = east;
    return true;
}

std::string PosixZoneForOffset(int eastMinutes)
{
    // POSIX writes the western offset. East 480 becomes "UTC-8", east -210 becomes "UTC+3:30", and
    // east -65 gives "UTC+1:05" with a zero-padded minute.
    const int west = -eastMinutes;
    const int magnitude = west < 0 ? -west : west;
    std::string text = std::string("UTC") + (west < 0 ? "-" : "+") + std::to_string(magnitude / 60);
    if (magnitude % 60)
        text += ":" + std::string(magnitude % 60 < 10 ? "0" : "") + std::to_string(magnitude % 60);
    return text;
}

std::string ShownTimeZone(const std::string& setText, int eastMinutes)
{
    int shown = 0;
    // A set text is kept only if it parses and yields exactly the current offset.
    if (!setText.empty() && ParsePosixZone(setText, shown) && shown == eastMinutes)
        return setText;
    return PosixZoneForOffset(eastMinutes);
}

} // namespace vx::camsim

/*
 * Formats the clock-setting request from a broken-down time, and reads the PC's local time to
 * build it for now.
 */
#include "batch/TimeDocument.h"

#include <cstdio>

namespace vx::batch {

std::string TimeDocument(const std::tm& t)
{
    char text[256] = {};
    // tm_year counts years from 1900 and tm_mon months from 0, hence the +1900 and +1.
    std::snprintf(text, sizeof text, "<REQUEST_PARAM\r\nTime=\"%04d%02d%02d %02d:%02d:%02d\"\r\nTimeZone=\"4800\"\n/>",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string TimeDocumentNow() { return TimeDocument(LocalTimeNow()); }

} // namespace vx::batch

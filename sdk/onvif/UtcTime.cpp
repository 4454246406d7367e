#include "sdk/onvif/UtcTime.h"

#include <cstdio>

namespace vx::onvif {

std::optional<SystemTime> ToSystemTime(const UtcDateTime& utc)
{
    using namespace std::chrono;
    const year_month_day date{year{utc.year}, month{static_cast<unsigned>(utc.month)},
                              day{static_cast<unsigned>(utc.day)}};
    if (!date.ok() || utc.hour < 0 || utc.hour > 23 || utc.minute < 0 || utc.minute > 59 || utc.second < 0 ||
        utc.second > 60)
        return std::nullopt;
    // A leap second (60) is read as the first second of the next minute.
    return sys_days{date} + hours{utc.hour} + minutes{utc.minute} + seconds{utc.second};
}

UtcDateTime ToUtcDateTime(SystemTime time)
{
    using namespace std::chrono;
    const auto wholeSeconds = floor<seconds>(time);
    const auto dayStart = floor<days>(wholeSeconds);
    const year_month_day date{dayStart};
    const hh_mm_ss clock{wholeSeconds - dayStart};
    return UtcDateTime{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                       static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(clock.hours().count()),
                       static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count())};
}

std::string FormatXsDateTimeUtc(SystemTime time)
{
    const UtcDateTime utc = ToUtcDateTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.year, utc.month, utc.day, utc.hour,
                  utc.minute, utc.second);
    return text;
}

} // namespace vx::onvif

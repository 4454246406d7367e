#pragma once
// Calendar date and time in UTC as ONVIF carries it (tt:Date + tt:Time, and xs:dateTime with
// a 'Z' in the WS-Security Created element), converted to and from system_clock time points
// without the process's time zone.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vx::onvif {

struct UtcDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const UtcDateTime&) const = default;
};

using SystemTime = std::chrono::system_clock::time_point;

// nullopt when a field is out of range (month 13, 31 February, hour 24, ...).
std::optional<SystemTime> ToSystemTime(const UtcDateTime& utc);
UtcDateTime ToUtcDateTime(SystemTime time);
// "2024-03-01T12:34:56Z"
std::string FormatXsDateTimeUtc(SystemTime time);

} // namespace vx::onvif

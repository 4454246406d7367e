#pragma once
// Time zones as the ONVIF face takes and shows them: POSIX TZ texts.

#include <string>
#include <string_view>

namespace vx::camsim {

// A POSIX TZ text ("CST-8", "<+0330>-3:30", "EST5EDT,M3.2.0,M11.1.0"): the standard offset in
// minutes east of UTC. False for anything else (IANA names too), and for offsets past -12/+14 h.
// The daylight-saving rules are kept as text, not simulated.
bool ParsePosixZone(std::string_view tz, int& eastMinutes);
// "UTC-8" for eight hours east, "UTC+3:30" for three and a half west.
std::string PosixZoneForOffset(int eastMinutes);
// The TZ text a camera shows: the one set over ONVIF while it still names the zone in use
// (the SDK may have moved the zone since), else the offset's own text.
std::string ShownTimeZone(const std::string& setText, int eastMinutes);

} // namespace vx::camsim

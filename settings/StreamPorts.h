#pragma once
// The ports of the streaming section as the editor's captions state them: each port takes its
// usual number ("访问端口(554, 1000-65535)": 554) or any port from 1000 to 65535. The editor's
// streaming page refuses to save another value; a camera would take a port of 0 or one in use
// by another service.

#include "settings/ConfigSettings.h"

#include <cstdint>

namespace vx::settings {

inline constexpr int32_t StreamPortLowest = 1000;
inline constexpr int32_t StreamPortHighest = 65535;

struct StreamPort {
    int32_t StreamSettings::*field;
    int32_t usualPort;
};

// Access (RTSP), PTZ control and web access, in the page's order.
inline constexpr StreamPort StreamPorts[] = {
    {&StreamSettings::VideoPort, 554},
    {&StreamSettings::PTZPort, 801},
    {&StreamSettings::WEBPort, 80},
};

bool StreamPortAccepted(int32_t port, int32_t usualPort);

} // namespace vx::settings

// The settings a camera takes over its ONVIF face beyond the device service's network and
// clock calls (those live in VirtualCamera.cpp beside the SDK's).

#include "camsim/VirtualCamera.h"

namespace vx::camsim {

void VirtualCamera::setOnvifSettings(const OnvifSettings& settings)
{
    if (!m_state.faults.ignoreWrites)
        m_state.onvif = settings;
}

void VirtualCamera::setTitle(const std::string& gbk)
{
    if (!m_state.faults.ignoreWrites)
        m_state.title = gbk;
}

void VirtualCamera::setPassword(const std::string& gbk)
{
    if (!m_state.faults.ignoreWrites)
        m_state.password = gbk;
}

void VirtualCamera::setOnvifTimeZone(const std::string& tz, int eastMinutes, uint32_t now)
{
    if (m_state.faults.ignoreWrites)
        return;
    const int64_t utc = clockSeconds(now) - static_cast<int64_t>(zoneEastMinutes()) * 60;
    m_timeZone = 720 + eastMinutes;
    m_clockBase = utc + static_cast<int64_t>(eastMinutes) * 60;
    m_clockTick = now;
    m_state.onvif.timeZone = tz;
}

} // namespace vx::camsim

/*
 * Keeps one steady-clock deadline: pause moves it on by the nominal length and sleeps until it,
 * and restart puts it back to now.
 */
#include "platform/WaitSchedule.h"

#include "platform/Clock.h"

namespace vx::platform {

WaitSchedule::WaitSchedule()
    : m_deadline(Clock::now())
{
}

bool WaitSchedule::pause(uint32_t nominalMs, std::stop_token stop)
{
    m_deadline += ToWallDuration(nominalMs);
    return SleepUntil(m_deadline, nominalMs, stop);
}

void WaitSchedule::restart()
{
    m_deadline = Clock::now();
}

} // namespace vx::platform

/*
 * Accepts the port's usual number or any port from 1000 to 65535.
 */
#include "settings/StreamPorts.h"

namespace vx::settings {

bool StreamPortAccepted(int32_t port, int32_t usualPort)
{
    return port == usualPort || (port >= StreamPortLowest && port <= StreamPortHighest);
}

} // namespace vx::settings

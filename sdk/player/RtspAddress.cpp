#include "sdk/player/RtspAddress.h"

#include "platform/NetGuard.h"

#include <algorithm>

namespace vx::player {

std::string RtspHost(std::string_view url)
{
    static constexpr std::string_view Scheme = "rtsp://";
    if (url.size() < Scheme.size() || url.substr(0, Scheme.size()) != Scheme)
        return {};
    std::string_view rest = url.substr(Scheme.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The last '@' ends the user information, as for the log filter: a password may hold '@'.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

bool RtspUrlAllowed(std::string_view url)
{
    const std::string host = RtspHost(url);
    if (host.empty())
        return false;
    if (!vx::platform::NetGuardLoopbackOnly())
        return true;
    uint32_t address = 0;
    return vx::platform::ParseIpv4(host, address) && vx::platform::IsLoopbackAddress(address);
}

uint32_t ReconnectDelayMs(int failures)
{
    uint32_t delay = FirstReconnectDelayMs;
    for (int k = 1; k < failures && delay < MaxReconnectDelayMs; ++k)
        delay *= 2;
    return std::min(delay, MaxReconnectDelayMs);
}

} // namespace vx::player

#include "platform/NetGuard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::platform {
namespace {

constexpr const char* kGuardVariable = "VEXMUND_NET_GUARD";

std::atomic<bool>& guardCell()
{
    // An unknown value keeps the guard on: a mistyped setting must not open the network.
    static std::atomic<bool> on{ParseNetGuardSetting(std::getenv(kGuardVariable)) != NetGuardSetting::Off};
    return on;
}

} // namespace

NetGuardSetting ParseNetGuardSetting(const char* value)
{
    if (!value || *value == '\0')
        return NetGuardSetting::Off;
    // The match is exact and case-sensitive, so "Loopback" is Unknown.
    return std::strcmp(value, "loopback") == 0 ? NetGuardSetting::LoopbackOnly : NetGuardSetting::Unknown;
}

bool NetGuardSettingAccepted(const char* program)
{
    const char* value = std::getenv(kGuardVariable);
    if (ParseNetGuardSetting(value) != NetGuardSetting::Unknown)
        return true;
    // value cannot be null here, because a null value parses as Off.
    std::fprintf(stderr, "%s: %s=\"%s\" is not a known value; accepted: %s\n", program, kGuardVariable, value,
                 NetGuardAcceptedValues);
    return false;
}

bool NetGuardLoopbackOnly() { return guardCell().load(std::memory_order_relaxed); }
void SetNetGuardLoopbackOnly(bool on) { guardCell().store(on, std::memory_order_relaxed); }

bool IsLoopbackAddress(uint32_t ipv4HostOrder) { return (ipv4HostOrder >> 24) == 127; }

bool NetGuardAllows(uint32_t ipv4HostOrder)
{
    return !NetGuardLoopbackOnly() || IsLoopbackAddress(ipv4HostOrder);
}

bool NetGuardAllows(std::string_view dottedIpv4)
{
    uint32_t address = 0;
    if (!ParseIpv4(dottedIpv4, address))
        return !NetGuardLoopbackOnly();
    return NetGuardAllows(address);
}

bool ParseIpv4(std::string_view text, uint32_t& hostOrder)
{
    uint32_t result = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        uint32_t part = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            part = part * 10 + static_cast<uint32_t>(text[i] - '0');
            // Up to three digits are accepted, so "010" reads as 10, but "0010" and "256" fail.
            if (++digits > 3 || part > 255)
                return false;
            ++i;
        }
        result = (result << 8) | part;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    if (i != text.size())
        return false;
    hostOrder = result;
    return true;
}

std::string_view FormatIpv4(uint32_t hostOrder, char (&buffer)[16])
{
    const int n = std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", hostOrder >> 24, (hostOrder >> 16) & 255,
                                (hostOrder >> 8) & 255, hostOrder & 255);
    return {buffer, static_cast<size_t>(n)};
}

} // namespace vx::platform

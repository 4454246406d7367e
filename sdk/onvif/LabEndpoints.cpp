/*
 * Parses a comma-separated list of IPv4 address and port entries into UdpEndpoint values, all or
 * nothing. ParseLabEndpoints walks the text entry by entry, trimming blanks and handing each to
 * parseEndpoint; the first bad entry makes the whole list nullopt. LabEndpointsFromEnvironment
 * applies it to the lab environment variable.
 */
#include "sdk/onvif/LabEndpoints.h"

#include "platform/NetGuard.h"

#include <charconv>
#include <cstdlib>

namespace vx::onvif {
namespace {

// Only spaces and tabs count as blanks.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<UdpEndpoint> parseEndpoint(std::string_view entry)
{
    // The last colon splits host from port; anything before it must be an IPv4 literal.
    const size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    UdpEndpoint endpoint;
    if (!platform::ParseIpv4(entry.substr(0, colon), endpoint.ip))
        return std::nullopt;
    const std::string_view portText = entry.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return std::nullopt;
    endpoint.port = static_cast<uint16_t>(port);
    return endpoint;
}

} // namespace

std::optional<std::vector<UdpEndpoint>> ParseLabEndpoints(std::string_view text)
{
    std::vector<UdpEndpoint> endpoints;
    // A blank or empty text is an empty list, not nullopt.
    if (trim(text).empty())
        return endpoints;
    while (true) {
        const size_t comma = text.find(',');
        const std::optional<UdpEndpoint> endpoint = parseEndpoint(trim(text.substr(0, comma)));
        if (!endpoint)
            return std::nullopt;
        endpoints.push_back(*endpoint);
        if (comma == std::string_view::npos)
            return endpoints;
        text.remove_prefix(comma + 1);
    }
}

std::optional<std::vector<UdpEndpoint>> LabEndpointsFromEnvironment()
{
    const char* value = std::getenv("VEXMUND_ONVIF_LAB");
    // An unset variable is parsed as empty text and gives an empty list.
    return ParseLabEndpoints(value ? value : "");
}

} // namespace vx::onvif

#include "sdk/onvif/HttpGuard.h"

#include "platform/NetGuard.h"

#include <curl/curl.h>
#include <netinet/in.h>

#include <memory>

namespace vx::onvif {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Returns null when the part is absent or cannot be read, so callers test the pointer instead of
// an error code.
CurlText urlComponent(CURLU* url, CURLUPart component)
{
    char* text = nullptr;
    if (curl_url_get(url, component, &text, 0) != CURLUE_OK)
        return nullptr;
    return CurlText(text);
}

} // namespace

OnvifError CheckUrlAllowed(const std::string& url)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return MakeError(OnvifStatus::InvalidArgument, "not a URL: " + url);
    const CurlText scheme = urlComponent(parsed.get(), CURLUPART_SCHEME);
    const CurlText host = urlComponent(parsed.get(), CURLUPART_HOST);
    const std::string schemeText = scheme ? scheme.get() : "";
    if ((schemeText != "http" && schemeText != "https") || !host)
        return MakeError(OnvifStatus::InvalidArgument, "not an http or https URL with a host: " + url);
    // With the guard off every http or https URL with a host passes.
    if (!platform::NetGuardLoopbackOnly())
        return {};
    uint32_t address = 0;
    // A name such as localhost fails ParseIpv4 and is refused, since nothing is resolved here.
    if (!platform::ParseIpv4(host.get(), address) || !platform::IsLoopbackAddress(address))
        return MakeError(OnvifStatus::GuardRefused, "the loopback guard allows only 127.0.0.0/8 addresses: " + url);
    return {};
}

bool SocketAddressAllowed(const sockaddr* address, socklen_t length)
{
    if (!platform::NetGuardLoopbackOnly())
        return true;
    // Under the guard, IPv6, a missing address or a length too short for sockaddr_in is refused.
    if (!address || address->sa_family != AF_INET || length < static_cast<socklen_t>(sizeof(sockaddr_in)))
        return false;
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    // sin_addr is in network byte order; ntohl gives the host-order value ParseIpv4 also yields.
    return platform::IsLoopbackAddress(ntohl(ipv4->sin_addr.s_addr));
}

} // namespace vx::onvif

/*
 * Finds an ONVIF camera's RTSP address through a chain of calls, each of which must succeed before
 * the next runs: the device clock, the service list, the media endpoint chosen from it, the
 * profiles, then the stream URI for the main or sub token. The first failure returns an empty URL
 * with the call's name and its error text. On success the record's account is written into the URL
 * by WithAccount.
 */
#include "video/OnvifStreamAddress.h"

#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/HttpSession.h"
#include "sdk/onvif/MediaService.h"

namespace vx::video {
namespace {

std::string PercentEncoded(std::string_view text)
{
    // Each byte outside the unreserved set A–Z, a–z, 0–9 and "-._~" becomes '%' and two uppercase
    // hex digits; for example "p@ss" gives "p%40ss".
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0xF]);
        }
    }
    return out;
}

} // namespace

std::string WithAccount(std::string_view url, std::string_view user, std::string_view password)
{
    const size_t scheme = url.find("://");
    if (user.empty() || scheme == std::string_view::npos)
        return std::string(url);
    const size_t authority = scheme + 3;
    const std::string_view rest = url.substr(authority);
    if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos)
        return std::string(url);
    std::string out(url.substr(0, authority));
    out += PercentEncoded(user);
    // With an empty password only "user@" goes in, with no colon.
    if (!password.empty())
        out += ":" + PercentEncoded(password);
    out += "@";
    out += rest;
    return out;
}

StreamAddress ResolveOnvifStream(const DeviceRecord& device, StreamKind kind, std::stop_token stop)
{
    const vx::onvif::Credentials account{RecordText(device, device.userName), RecordText(device, device.password)};
    vx::onvif::HttpSession http{vx::onvif::HttpOptions{}};
    vx::onvif::DeviceService service(http, RecordText(device, device.onvifXAddr), account, stop);
    // Unauthenticated: the camera's clock, which the security header of the next calls follows.
    if (const auto clock = service.getSystemDateAndTime(); !clock.ok())
        return {{}, "GetSystemDateAndTime: " + clock.error.describe()};
    const auto services = service.getServices();
    if (!services.ok())
        return {{}, "GetServices: " + services.error.describe()};
    const auto endpoint = vx::onvif::ChooseMediaEndpoint(services.value);
    if (!endpoint.ok())
        return {{}, "media service: " + endpoint.error.describe()};
    vx::onvif::MediaService media(http, endpoint.value, account, stop);
    // The media calls run on their own service object, so they need the offset the device service
    // measured copied into them.
    media.setClockOffset(service.clockOffset());
    const auto streams = media.pickStreams();
    if (!streams.ok())
        return {{}, "GetProfiles: " + streams.error.describe()};
    const auto uri = media.getStreamUri(kind == StreamKind::Main ? streams.value.mainToken : streams.value.subToken);
    if (!uri.ok())
        return {{}, "GetStreamUri: " + uri.error.describe()};
    return {WithAccount(uri.value, account.user, account.password), {}};
}

} // namespace vx::video

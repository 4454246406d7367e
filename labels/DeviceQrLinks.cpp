#include "labels/DeviceQrLinks.h"

#include "labels/LinkParam.h"

namespace vx::labels {
namespace {

std::string Link(std::string_view path, std::string_view cloudId, std::string_view password)
{
    std::string text = "http://";
    // Each path ends in "s=", so the login parameter is appended directly as that value.
    text.append(kAppDownloadHost).append(path).append(MakeLinkParam(cloudId, kLinkUser, password));
    return text;
}

}  // namespace

std::string DeviceDialogQrText(std::string_view cloudId, std::string_view password)
{
    return Link("/client/goappurl.php?g_f=136065&q.php?s=", cloudId, password);
}

std::string LabelQrText(std::string_view cloudId, std::string_view password)
{
    return Link("/o/simple.jsp?pkgname=com.quorvel.app.quorvel&g_f=136065&q.php?s=", cloudId, password);
}

}  // namespace vx::labels

#pragma once
// The two QR texts that lead a phone to the companion app: the device QR dialog's link (app
// download and add-device page) and the printed label's link (app download page by package
// name). Both carry the camera's scrambled login with the fixed user "admin".

#include <string>
#include <string_view>

namespace vx::labels {

// Web host of the app-download service.
inline constexpr std::string_view kAppDownloadHost = "app.quorvel.com";
// The login name every link carries.
inline constexpr std::string_view kLinkUser = "admin";

std::string DeviceDialogQrText(std::string_view cloudId, std::string_view password);
std::string LabelQrText(std::string_view cloudId, std::string_view password);

}  // namespace vx::labels

#include "sdk/onvif/FirmwareUpload.h"

#include "platform/Clock.h"

namespace vx::onvif {

OnvifError UploadFirmware(HttpSession& http, const FirmwareUpgradeTicket& ticket, const std::string& filePath,
                          const UploadOptions& upload, std::stop_token stop)
{
    const auto delayMs = std::chrono::duration_cast<std::chrono::milliseconds>(ticket.uploadDelay).count();
    if (delayMs > 0 && !platform::Sleep(static_cast<uint32_t>(delayMs), stop))
        return MakeError(OnvifStatus::Cancelled, "cancelled before the upload");
    OnvifResult<HttpReply> reply = http.postFile(ticket.uploadUri, filePath, upload, stop);
    if (!reply.ok())
        return reply.error;
    if (reply.value.status != 200)
        return MakeError(OnvifStatus::HttpError,
                         "device refused the file with HTTP " + std::to_string(reply.value.status),
                         reply.value.status);
    return {};
}

} // namespace vx::onvif

#include "sdk/onvif/FirmwareUpload.h"

#include "platform/Clock.h"
#include "sdk/onvif/HttpGuard.h"
#include "sdk/onvif/SoapEnvelope.h"

namespace vx::onvif {

OnvifError UploadFirmware(HttpSession& http, const FirmwareUpgradeTicket& ticket, const std::string& filePath,
                          const UploadOptions& upload, std::stop_token stop)
{
    // A URL that will be refused is refused before the device's delay is waited for nothing.
    if (OnvifError allowed = CheckUrlAllowed(ticket.uploadUri); !allowed.ok())
        return allowed;
    const auto delayMs = std::chrono::duration_cast<std::chrono::milliseconds>(ticket.uploadDelay).count();
    if (delayMs > 0 && !platform::Sleep(static_cast<uint32_t>(delayMs), stop))
        return MakeError(OnvifStatus::Cancelled, "cancelled before the upload");
    OnvifResult<HttpReply> reply = http.postFile(ticket.uploadUri, filePath, upload, stop);
    if (!reply.ok())
        return reply.error;
    if (reply.value.status == 200)
        return {};
    // The device's own reason, when it gave one as a SOAP fault.
    if (!reply.value.body.empty()) {
        OnvifResult<ParsedEnvelope> fault = ParseEnvelope(reply.value.body);
        if (fault.error.status == OnvifStatus::SoapFault) {
            fault.error.httpStatus = reply.value.status;
            return fault.error;
        }
    }
    return MakeError(OnvifStatus::HttpError, "device refused the file with HTTP " + std::to_string(reply.value.status),
                     reply.value.status);
}

} // namespace vx::onvif

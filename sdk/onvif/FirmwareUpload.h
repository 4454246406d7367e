#pragma once
// The second half of an HTTP firmware upgrade: after StartFirmwareUpgrade, wait the device's
// UploadDelay, then POST the file to its UploadUri (application/octet-stream) with progress
// and cancel. The device then installs the file and is away for ExpectedDownTime.

#include "sdk/onvif/HttpSession.h"
#include "sdk/onvif/OnvifTypes.h"

#include <stop_token>
#include <string>

namespace vx::onvif {

// Ok when the device accepted the file (HTTP 200). A refusal that carries a SOAP fault (a
// device that finds the image foreign: ter:InvalidFirmware) is that SoapFault with the HTTP
// status beside it; any other status is HttpError. An UploadUri the loopback guard refuses is
// GuardRefused at once, before the delay is waited. Cancelled when the stop token was
// triggered during the delay or the upload.
OnvifError UploadFirmware(HttpSession& http, const FirmwareUpgradeTicket& ticket, const std::string& filePath,
                          const UploadOptions& upload, std::stop_token stop = {});

} // namespace vx::onvif

#pragma once
// Pieces every ONVIF service of a camera answers with: the response element, text elements,
// faults, and the admission of a call (its credentials and the onvif-fault fault).

#include "camsim/OnvifDeviceService.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::camsim {

// <PREFIX:ACTIONResponse>inner</PREFIX:ACTIONResponse>
OnvifReply ResponseReply(std::string_view prefix, const std::string& action, const std::string& inner = {});
OnvifReply FaultReply(const SoapFault& fault);
// env:Sender / ter:InvalidArgVal / subsubcode, HTTP 400.
OnvifReply InvalidArgumentReply(const char* subsubcode, const std::string& reason);
// <name>escaped text</name>
std::string TextElement(std::string_view name, const std::string& text);

// The reply a call gets before it is carried out, if any: NotAuthorized for missing or wrong
// credentials (unless `open`), a SOAP fault for an action named by onvif-fault. Counts the
// call as authorized or refused.
std::optional<OnvifReply> AdmitCall(VirtualCamera& camera, NonceLedger& nonces, const SoapMessage& request,
                                    bool open, uint32_t now);

} // namespace vx::camsim

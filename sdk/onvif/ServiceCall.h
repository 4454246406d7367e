#pragma once
// One call of a service operation: the request sent through the SoapClient, the reply's Body
// content given to the operation's reader; a transport error or SOAP fault is returned as it came.

#include "sdk/onvif/DeviceMessages.h"
#include "sdk/onvif/SoapClient.h"

#include <stop_token>
#include <string>
#include <utility>

namespace vx::onvif {

template <class T, class Read>
OnvifResult<T> CallService(SoapClient& soap, const std::string& url, const DeviceRequest& request,
                           Authentication authentication, std::stop_token stop, Read&& read)
{
    OnvifResult<ParsedEnvelope> reply = soap.call(url, request.action, request.body, authentication, std::move(stop));
    if (!reply.ok()) {
        OnvifResult<T> failed;
        failed.error = std::move(reply.error);
        return failed;
    }
    return read(reply.value.content);
}

} // namespace vx::onvif

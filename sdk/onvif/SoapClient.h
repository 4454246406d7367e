#pragma once
// One SOAP 1.2 request and its reply over an HttpSession: the envelope with the WS-Security
// UsernameToken (Created on the device's clock), the POST with Content-Type
// application/soap+xml and the action, and the reply read into a ParsedEnvelope. A fault in a
// 400/500 reply becomes SoapFault with the HTTP status beside it; any other status but 200 is
// HttpError.

#include "sdk/onvif/Credentials.h"
#include "sdk/onvif/HttpSession.h"
#include "sdk/onvif/SoapEnvelope.h"

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

namespace vx::onvif {

enum class Authentication { None, UsernameToken };

class SoapClient {
public:
    SoapClient(HttpSession& http, Credentials credentials);

    // Device clock minus local clock, from GetSystemDateAndTime; used for every token's Created.
    void setClockOffset(std::chrono::seconds offset) { m_clockOffsetSeconds.store(offset.count()); }
    std::chrono::seconds clockOffset() const { return std::chrono::seconds(m_clockOffsetSeconds.load()); }

    OnvifResult<ParsedEnvelope> call(const std::string& url, const std::string& action, std::string_view bodyXml,
                                     Authentication authentication, std::stop_token stop = {});

private:
    HttpSession& m_http;
    Credentials m_credentials;
    std::atomic<int64_t> m_clockOffsetSeconds{0};
};

// "application/soap+xml; charset=utf-8; action=\"...\""
std::string SoapContentType(const std::string& action);

} // namespace vx::onvif

/*
 * Sends one SOAP request. It adds an optional fresh UsernameToken header built on the device's
 * clock, posts the envelope through the shared HttpSession, and parses the reply and classifies it
 * by HTTP status. The clock offset is held in an atomic, so it can be set and read from different
 * threads.
 */
#include "sdk/onvif/SoapClient.h"

#include "sdk/onvif/UsernameToken.h"

namespace vx::onvif {

SoapClient::SoapClient(HttpSession& http, Credentials credentials)
    : m_http(http)
    , m_credentials(std::move(credentials))
{
}

std::string SoapContentType(const std::string& action)
{
    return "application/soap+xml; charset=utf-8; action=\"" + action + "\"";
}

OnvifResult<ParsedEnvelope> SoapClient::call(const std::string& url, const std::string& action,
                                             std::string_view bodyXml, Authentication authentication,
                                             std::stop_token stop)
{
    OnvifResult<ParsedEnvelope> result;
    std::string header;
    // A new token, and so a new nonce and Created, is made for every call; empty credentials send
    // no security header at all.
    if (authentication == Authentication::UsernameToken && !m_credentials.empty()) {
        UsernameToken token;
        if (!MakeFreshUsernameToken(m_credentials, clockOffset(), token)) {
            result.error = MakeError(OnvifStatus::TransportError, "no random bytes for the token's nonce");
            return result;
        }
        header = SecurityHeaderXml(token);
    }
    const std::string envelope = BuildEnvelope(header, bodyXml);
    OnvifResult<HttpReply> reply = m_http.post(url, envelope, SoapContentType(action), std::move(stop));
    if (!reply.ok()) {
        result.error = std::move(reply.error);
        return result;
    }
    const int status = reply.value.status;
    result = ParseEnvelope(reply.value.body);
    if (status == 200) {
        // A 200 that parses cleanly carries httpStatus 0; a 200 holding a fault or bad XML keeps
        // 200 beside that error.
        result.error.httpStatus = result.ok() ? 0 : status;
        return result;
    }
    // Devices send faults with 400 or 500 (and some with 401); anything else is plain HTTP.
    if (result.error.status != OnvifStatus::SoapFault)
        result.error = MakeError(OnvifStatus::HttpError, "device answered HTTP " + std::to_string(status), status);
    // Set after the branch so a SoapFault from a 400 or 500 reply also carries the status; for a
    // 404 HTML page, the XmlMalformed error was replaced by HttpError above.
    result.error.httpStatus = status;
    return result;
}

} // namespace vx::onvif

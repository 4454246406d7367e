/*
 * Turns an OnvifError into text. Fault codes are written with the prefixes the ONVIF documents use
 * when their namespace is known. describe() joins the status name, the HTTP status, the fault code
 * chain and the message into one line, and StatusName maps each status to fixed English text.
 */
#include "sdk/onvif/OnvifError.h"

#include "sdk/onvif/OnvifNamespaces.h"

namespace vx::onvif {
namespace {

// The prefixes the ONVIF documents use, for the text form of a fault code only.
const char* conventionalPrefix(const std::string& uri)
{
    if (uri == ns::Soap)
        return "env";
    if (uri == ns::Error)
        return "ter";
    return nullptr;
}

} // namespace

std::string QualifiedName::prefixed() const
{
    if (local.empty())
        return {};
    if (const char* prefix = conventionalPrefix(ns))
        return std::string(prefix) + ":" + local;
    // Other namespaces are written as {uri}local, and a name with no namespace is its bare local
    // part; ns Error with local NotAuthorized gives ter:NotAuthorized.
    return ns.empty() ? local : "{" + ns + "}" + local;
}

bool OnvifError::hasOnvifSubcode(std::string_view local) const
{
    for (const QualifiedName& subcode : faultSubcodes)
        if (subcode.ns == ns::Error && subcode.local == local)
            return true;
    return false;
}

std::string OnvifError::describe() const
{
    // Example: a SoapFault with HTTP 400, code env:Sender, subcode ter:NotAuthorized and reason
    // "Sender not authorized" reads "SOAP fault (HTTP 400) env:Sender/ter:NotAuthorized: Sender
    // not authorized".
    std::string text = StatusName(status);
    if (httpStatus != 0)
        text += " (HTTP " + std::to_string(httpStatus) + ")";
    if (status == OnvifStatus::SoapFault) {
        text += " " + faultCode.prefixed();
        for (const QualifiedName& subcode : faultSubcodes)
            text += "/" + subcode.prefixed();
    }
    if (!message.empty())
        text += ": " + message;
    return text;
}

OnvifError MakeError(OnvifStatus status, std::string message, int httpStatus)
{
    OnvifError error;
    error.status = status;
    error.message = std::move(message);
    error.httpStatus = httpStatus;
    return error;
}

const char* StatusName(OnvifStatus status)
{
    switch (status) {
    case OnvifStatus::Ok: return "ok";
    case OnvifStatus::InvalidArgument: return "invalid argument";
    case OnvifStatus::GuardRefused: return "refused by the loopback guard";
    case OnvifStatus::ConnectFailed: return "connection failed";
    case OnvifStatus::Timeout: return "timed out";
    case OnvifStatus::Cancelled: return "cancelled";
    case OnvifStatus::RedirectRefused: return "redirect not followed";
    case OnvifStatus::ReplyTooLarge: return "reply too large";
    case OnvifStatus::HttpError: return "HTTP error";
    case OnvifStatus::XmlMalformed: return "malformed XML";
    case OnvifStatus::XmlTooDeep: return "XML nested too deep";
    case OnvifStatus::SoapFault: return "SOAP fault";
    case OnvifStatus::UnexpectedReply: return "unexpected reply";
    case OnvifStatus::TransportError: return "transport error";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "unknown";
}

} // namespace vx::onvif

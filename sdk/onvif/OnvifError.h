#pragma once
// What an ONVIF call returns when it fails. Nothing in this library throws: every call returns
// an OnvifError (status Ok on success) or an OnvifResult<T> that carries one beside the value.

#include <string>
#include <string_view>
#include <vector>

namespace vx::onvif {

enum class OnvifStatus {
    Ok,
    InvalidArgument,  // the caller's input cannot be sent (bad URL, bad address, missing file)
    GuardRefused,     // the loopback guard refused the destination; nothing was sent
    ConnectFailed,    // no connection to the device
    Timeout,          // connect or total timeout passed
    Cancelled,        // the caller's stop token was triggered
    RedirectRefused,  // the device answered with a redirect; redirects are never followed
    ReplyTooLarge,    // the reply passed the size limit and was cut off
    HttpError,        // an HTTP status other than 200 without a SOAP fault in the body
    XmlMalformed,     // the reply is no well-formed XML or no SOAP envelope
    XmlTooDeep,       // the reply nests deeper than the limit; it was not parsed
    SoapFault,        // the device answered with a SOAP fault (code, subcodes, reason below)
    UnexpectedReply,  // a well-formed reply that lacks what the operation needs
    TransportError,   // any other HTTP or socket failure
};

// A SOAP fault code as a namespace and a local name; `prefixed` is the conventional text form
// ("ter:NotAuthorized", "env:Sender") for messages and logs.
struct QualifiedName {
    std::string ns;
    std::string local;
    std::string prefixed() const;
    bool operator==(const QualifiedName&) const = default;
};

struct OnvifError {
    OnvifStatus status = OnvifStatus::Ok;
    int httpStatus = 0;                      // the HTTP status when one was received
    QualifiedName faultCode;                 // SoapFault: env:Sender / env:Receiver / ...
    std::vector<QualifiedName> faultSubcodes; // SoapFault: outermost first (ter:NotAuthorized, ...)
    std::string message;                     // fault reason text or a description of the failure

    bool ok() const { return status == OnvifStatus::Ok; }
    // True when one of the fault's subcodes has this local name in the ONVIF error namespace.
    bool hasOnvifSubcode(std::string_view local) const;
    // One line for a log or a table cell: status, fault code/subcode and the message.
    std::string describe() const;
};

OnvifError MakeError(OnvifStatus status, std::string message, int httpStatus = 0);
const char* StatusName(OnvifStatus status);

template <class T>
struct OnvifResult {
    OnvifError error;
    T value{};
    bool ok() const { return error.ok(); }
};

} // namespace vx::onvif

/*
 * Builds the reply pieces the ONVIF services share. It also decides, before a call runs, whether
 * the call is refused for its credentials or for an injected fault.
 */
#include "camsim/OnvifReplyParts.h"

#include "camsim/TextCodec.h"

namespace vx::camsim {
namespace {

// The stored credentials are GBK; when conversion fails, they are compared as they are.
std::string utf8(const std::string& gbk)
{
    std::string out;
    return GbkToUtf8(gbk, out) ? out : gbk;
}

} // namespace

OnvifReply ResponseReply(std::string_view prefix, const std::string& action, const std::string& inner)
{
    OnvifReply reply;
    const std::string name = std::string(prefix) + ":" + action + "Response";
    reply.content = "<" + name + ">" + inner + "</" + name + ">";
    return reply;
}

OnvifReply FaultReply(const SoapFault& fault)
{
    OnvifReply reply;
    reply.httpStatus = fault.httpStatus;
    reply.content = FaultContent(fault);
    return reply;
}

OnvifReply InvalidArgumentReply(const char* subsubcode, const std::string& reason)
{
    return FaultReply({400, "env:Sender", "ter:InvalidArgVal", subsubcode, reason});
}

std::string TextElement(std::string_view name, const std::string& text)
{
    return "<" + std::string(name) + ">" + XmlEscape(text) + "</" + std::string(name) + ">";
}

std::optional<OnvifReply> AdmitCall(VirtualCamera& camera, NonceLedger& nonces, const SoapMessage& request,
                                    bool open, uint32_t now)
{
    const std::string& action = request.action();
    const Faults& faults = camera.state().faults;
    // An open call skips the credential check and is not counted, but injected action faults still
    // apply.
    if (!open) {
        const TokenVerdict verdict = CheckUsernameToken(request.token(), utf8(camera.state().user),
                                                        utf8(camera.state().password), camera.onvifUtcSeconds(now), nonces);
        // The onvifUnauthorized fault refuses even a correct token. Each checked call is counted
        // either way.
        const bool authorized = verdict == TokenVerdict::Accepted && !faults.onvifUnauthorized;
        camera.noteOnvifCall(authorized);
        if (!authorized)
            return FaultReply(NotAuthorizedFault());
    }
    // This is checked only after authentication, so an unauthenticated caller sees NotAuthorized
    // rather than the injected HTTP 500 fault.
    if (faults.onvifFaultActions.count(action))
        return FaultReply({500, "env:Receiver", "ter:Action", {}, "the camera failed " + action});
    return std::nullopt;
}

} // namespace vx::camsim

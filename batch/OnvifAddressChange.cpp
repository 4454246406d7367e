/*
 * Applies one ONVIF address change as a chain of calls that stops at the first failure: the clock,
 * the gateway, the interface, then an optional reboot. Each failure becomes a result naming the
 * call that failed, so at most one cause is ever reported.
 */
#include "batch/OnvifAddressChange.h"

#include "batch/OnvifPresence.h"
#include "sdk/onvif/DeviceService.h"
#include "sdk/onvif/HttpSession.h"
#include "sdk/onvif/NetmaskPrefix.h"

namespace vx::batch {
namespace {

OnvifAddressChange Refused(std::string_view call, const vx::onvif::OnvifError& error)
{
    OnvifAddressChange change;
    change.failure = std::string(call) + ": " + error.describe();
    return change;
}

} // namespace

OnvifAddressChange ChangeOnvifAddress(const std::string& xaddr, const vx::onvif::Credentials& account,
                                      const OnvifNetworkTarget& target, std::stop_token stop)
{
    // This is checked before any request, so a mask that is no prefix leaves the device untouched.
    const std::optional<int> prefix = vx::onvif::MaskToPrefixLength(target.mask);
    if (!prefix) {
        OnvifAddressChange change;
        change.failure = "the mask " + target.mask + " is no prefix";
        return change;
    }
    vx::onvif::HttpSession http{vx::onvif::HttpOptions{}};
    vx::onvif::DeviceService device(http, xaddr, account, stop);
    // Unauthenticated: the device's clock, which the security header of the calls follows.
    if (const auto clock = device.getSystemDateAndTime(); !clock.ok()) {
        OnvifAddressChange change = Refused("GetSystemDateAndTime", clock.error);
        // Only a failing clock call is reported as NoAnswer. Every later failure keeps the default
        // Refused.
        change.result = OnvifAddressChange::Result::NoAnswer;
        return change;
    }
    // The gateway first: set after the interface, it would go to a device that may already
    // have left for its new address.
    if (const vx::onvif::OnvifError gateway = device.setNetworkDefaultGateway(target.gateway); !gateway.ok())
        return Refused("SetNetworkDefaultGateway", gateway);
    const auto interfaces = device.getNetworkInterfaces();
    if (!interfaces.ok())
        return Refused("GetNetworkInterfaces", interfaces.error);
    std::string token;
    // Takes the first enabled interface that has a token. Disabled or tokenless entries are
    // skipped, and if none qualifies the change fails here, after the gateway was already set.
    for (const vx::onvif::NetworkInterface& entry : interfaces.value)
        if (entry.enabled && !entry.token.empty()) {
            token = entry.token;
            break;
        }
    if (token.empty()) {
        OnvifAddressChange change;
        change.failure = "GetNetworkInterfaces: no enabled interface";
        return change;
    }
    const auto rebootNeeded = device.setNetworkInterfaces(token, {target.address, *prefix});
    if (!rebootNeeded.ok())
        return Refused("SetNetworkInterfaces", rebootNeeded.error);
    // The interface settings were accepted from this point on. A SystemReboot that fails below
    // still returns a Refused change with rebooted false.
    OnvifAddressChange change;
    change.result = OnvifAddressChange::Result::Applied;
    // The device said no reboot is needed, so the result is Applied with rebooted false and no
    // wait.
    if (!rebootNeeded.value)
        return change;
    if (const auto reboot = device.systemReboot(); !reboot.ok())
        return Refused("SystemReboot", reboot.error);
    change.rebooted = true;
    // The wait's result is not used. The change stays Applied whether the service went away within
    // OnvifGoneLimitMs, stayed, or the stop token ended the wait.
    WaitUntilOnvifServiceGone(xaddr, OnvifGoneLimitMs, stop);
    return change;
}

} // namespace vx::batch

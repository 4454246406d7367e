#pragma once
// The address change of one ONVIF device, as "执行修改" of "设定IP" sends it: the default
// gateway first (SetNetworkDefaultGateway), then the interface (SetNetworkInterfaces: manual
// IPv4, the address and the prefix of the mask, DHCP off, the token of the interface
// GetNetworkInterfaces names first), then SystemReboot when the device answers that the
// settings need one. A rebooted device is given OnvifGoneLimitMs to go away, so that the
// read-back that follows does not take the device still running its old settings for its
// answer.
//
// Blocking (the address thread); the stop token ends every call and wait.

#include "sdk/onvif/Credentials.h"

#include <cstdint>
#include <stop_token>
#include <string>

namespace vx::batch {

// How long a device that was asked to reboot may take to leave (nominal ms).
inline constexpr uint32_t OnvifGoneLimitMs = 10000;

struct OnvifNetworkTarget {
    std::string address, mask, gateway;
};

struct OnvifAddressChange {
    enum class Result {
        Applied,  // the device took the settings (and was rebooted when they needed it)
        NoAnswer, // the device service did not answer at all
        Refused,  // a call failed: `failure` says which and why
    };
    Result result = Result::Refused;
    bool rebooted = false; // SystemReboot was accepted
    std::string failure;
};

OnvifAddressChange ChangeOnvifAddress(const std::string& xaddr, const vx::onvif::Credentials& account,
                                      const OnvifNetworkTarget& target, std::stop_token stop);

} // namespace vx::batch

#pragma once
// Whether an ONVIF device is there: its device service answers GetSystemDateAndTime, the one
// call that needs no account. A restart shows as the service going quiet (refused or
// unanswered connections) and answering again. The probe's own HTTP limits are short, so a
// device that is away costs a probe seconds, not the SOAP call's 15 s.
//
// Blocking; any thread. Every wait follows the platform clock and ends at the stop token.

#include "sdk/onvif/HttpSession.h"

#include <cstdint>
#include <stop_token>
#include <string>

namespace vx::batch {

// How often a device that was asked to restart is looked at until it went away (nominal ms).
inline constexpr uint32_t OnvifGonePollMs = 250;

// The HTTP limits of a presence probe.
vx::onvif::HttpOptions OnvifProbeHttpOptions();

// The service at `xaddr` answered GetSystemDateAndTime now.
bool OnvifServiceAnswers(const std::string& xaddr, std::stop_token stop);

// After a restart was asked for: waits until the service stops answering, at most `limitMs`
// nominal ms. True when it went away.
bool WaitUntilOnvifServiceGone(const std::string& xaddr, uint32_t limitMs, std::stop_token stop);

} // namespace vx::batch

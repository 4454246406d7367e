#pragma once
// One look of the restart verifier (RestartVerifier.h) at an ONVIF device that was asked to
// reboot or restore its factory defaults, run on a thread of its own so that a device that is
// away (connections unanswered for seconds) holds no other device's verification back.
//
//   before it went away  its device service is asked GetSystemDateAndTime (no account): no
//                        answer means the device went away
//   after it went away   the device is read again as the search reads it (ReadOnvifIdentity):
//     reboot             it answers GetDeviceInformation with its account: verified
//     simple restore     the same (the users stay), and its interface and gateway are those it
//                        had (the network stays); else Differs at the first that is not
//     full restore       found again through WS-Discovery by its endpoint reference (or, when
//                        that changed, by the MAC its probe answer names), read with the
//                        settings' default account (the users were reset), and its address is
//                        one of the factory addresses; the new address and device service
//                        replace the record's
//   A refused account fails "Password"; a device that does not answer yet gives no verdict.

#include "access/CommandOutcome.h"
#include "batch/ReadBackVerdict.h"
#include "discovery/OnvifSearch.h"

#include <atomic>
#include <optional>
#include <stop_token>
#include <thread>

namespace vx::batch {

// How often an ONVIF device is looked at while its restart is verified (nominal ms): often
// enough to see a quick restart go away.
inline constexpr uint32_t OnvifRestartLookIntervalMs = 1000;
// Looks at once over all devices being verified.
inline constexpr size_t OnvifRestartLooksInFlight = 8;
// How long a full restore's probe listens for the devices' answers (nominal ms); the looks of
// all devices share a probe that started within the last look interval.
inline constexpr uint32_t OnvifRestartProbeListenMs = 1000;

struct OnvifRestartSeen {
    bool away = false;                     // the device service did not answer
    std::optional<ReadBackVerdict> verdict;
    // A verified full restore: where the device is now.
    std::optional<vx::discovery::OnvifFound> found;
};

class OnvifRestartLook final {
public:
    // Starts the look; `device` is read under its lock here, not later.
    OnvifRestartLook(vx::access::CommandKind kind, const DeviceRecord& device, bool wentAway);
    // Cancels a look still under way and joins its thread.
    ~OnvifRestartLook();
    OnvifRestartLook(const OnvifRestartLook&) = delete;
    OnvifRestartLook& operator=(const OnvifRestartLook&) = delete;

    bool settled() const { return m_settled.load(); }
    // Only once settled.
    const OnvifRestartSeen& seen() const { return m_seen; }

private:
    OnvifRestartSeen m_seen;
    std::atomic<bool> m_settled{false};
    std::jthread m_thread; // last: started once the fields above exist
};

} // namespace vx::batch

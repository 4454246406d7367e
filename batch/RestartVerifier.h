#pragma once
// The read-back of the commands that restart cameras: reboot, simple restore and full restore.
// Such a command ends as it always has, with the same texts and waits; each camera whose
// request it accepted is left pending (OutcomeLedger::pendingVerification) and handed to this
// verifier, which proves the change once the camera is back and then posts the camera's final
// outcome (CommandVerifiedEvent). The row keeps the command's success text when the proof
// holds and shows the read-back's failure (ReadBackFailureText) when it does not.
//
//   reboot          the camera went away (its session dropped, or a probe login found nobody
//                   there) and came back (its session was taken up again, or a probe login
//                   succeeded)
//   simple restore  a probe login with the record's password (the factory password) succeeds
//                   and the title, language and product name read back as the camera's factory
//                   defaults name them (RestoredState.h); a refused password fails "Password"
//   full restore    the same, at the factory address at which the restore search found it
//
// An ONVIF device is proven through its device service instead (OnvifRestartLook.h): it went
// away (its service stopped answering) and came back (answers GetDeviceInformation with its
// account); a simple restore keeps its network and users, a full restore is found again by
// WS-Discovery at a factory address with the default account. It is looked at from the moment
// it is armed, every OnvifRestartLookIntervalMs, so a quick restart is seen going away while
// the command still runs; a verdict reached before the command's end waits for it.
//
// Bounds: from the command's end a camera has RestartReturnLimitMs and two search periods to
// be proven, then it fails unanswered. A probe login goes through the login service; each
// camera probes at most every RestartProbeIntervalMs and the verifier has at most
// RestartProbesInFlight probes at once, so the rows' logins of a command started meanwhile
// always find attempt threads free. ONVIF looks are bounded apart from them
// (OnvifRestartLooksInFlight), as they take no login attempt thread. No command waits for the
// verifier.
//
// Threads: the verifier's thread (a PollingThread, joined by stop()) steps the cameras and
// reads; the command worker arms and hands over (RestartHandOver); the session events arrive
// on SDK callback threads and only set flags. The lock guards the list of cameras.

#include "access/CommandOutcome.h"
#include "batch/ReadBackVerdict.h"
#include "device/DeviceRecord.h"
#include "platform/PollingThread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace vx::access {
class DeviceAccess;
}

namespace vx::batch {

// How long a restarted camera may take to come back (nominal ms).
inline constexpr uint32_t RestartReturnLimitMs = 300000;
// One period of the default search (5 s search time: 5 × 100 + 1500 ms); a camera back at the
// end of its return limit is given two more.
inline constexpr uint32_t RestartSearchPeriodMs = 2000;
inline constexpr uint32_t RestartVerifyLimitMs = RestartReturnLimitMs + 2 * RestartSearchPeriodMs;
inline constexpr uint32_t RestartProbeIntervalMs = 5000;
inline constexpr size_t RestartProbesInFlight = 2;
inline constexpr uint32_t RestartVerifierPassMs = 250;

struct RestartWatch;

class RestartVerifier final {
public:
    // Registers for the session events; created before the access layer starts.
    explicit RestartVerifier(vx::access::DeviceAccess& access);
    ~RestartVerifier();
    RestartVerifier(const RestartVerifier&) = delete;
    RestartVerifier& operator=(const RestartVerifier&) = delete;

    void start();
    // Closing: verifications still waiting end without an outcome; the probes' sessions close.
    void stop();

    // Cameras watched or being verified.
    size_t pendingCount() const;

private:
    friend class RestartHandOver;
    std::shared_ptr<RestartWatch> arm(vx::access::CommandKind kind, const DevicePtr& device);
    void begin(const std::vector<std::shared_ptr<RestartWatch>>& watches);
    void drop(const std::vector<std::shared_ptr<RestartWatch>>& watches);
    void onSessionEvent(int handle, bool lost);

    uint32_t pass(std::stop_token stop);
    void step(RestartWatch& watch, std::stop_token stop);
    void stepOnvif(RestartWatch& watch, std::stop_token stop);
    void startProbe(RestartWatch& watch);
    // The settled probe's verdict, when it decides one.
    std::optional<ReadBackVerdict> afterProbe(RestartWatch& watch, std::stop_token stop);
    // Ends the watch's probe, closing its session if it has one.
    void closeProbe(RestartWatch& watch, std::stop_token stop = {});
    void finish(RestartWatch& watch, const ReadBackVerdict& verdict, std::stop_token stop);

    vx::access::DeviceAccess& m_access;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<RestartWatch>> m_watches;
    size_t m_probesInFlight = 0; // the verifier thread's own
    size_t m_onvifLooksInFlight = 0; // the verifier thread's own
    vx::platform::PollingThread m_thread;
};

// The restarts of one command: each device is armed before its request leaves (so that its
// session's loss is seen however soon the camera goes), and the verifications begin only after
// the command announced its end, so that every CommandVerifiedEvent follows its command's
// CommandEndedEvent. A command ended by the stop begins none. The SDK part and the ONVIF part
// of a command arm from their own threads.
class RestartHandOver final {
public:
    RestartHandOver(RestartVerifier& verifier, vx::access::CommandKind kind);
    ~RestartHandOver();
    RestartHandOver(const RestartHandOver&) = delete;
    RestartHandOver& operator=(const RestartHandOver&) = delete;

    void arm(const DevicePtr& device);
    // The armed devices whose outcome is pending are verified; the other watches end.
    void begin(const vx::access::OutcomeLedger& outcomes);

private:
    RestartVerifier& m_verifier;
    vx::access::CommandKind m_kind;
    std::mutex m_lock; // guards m_armed
    std::vector<std::shared_ptr<RestartWatch>> m_armed;
};

} // namespace vx::batch

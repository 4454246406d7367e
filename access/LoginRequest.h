#pragma once
// One login of one device, from the moment a part of the tool asks for it until its outcome has
// been applied. Shared: the login service holds it while it is pending, the asker as long as it
// waits, a message to the event thread until its handler has run.

#include "device/DeviceRecord.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <functional>
#include <memory>

namespace vx::access {

enum class LoginKind : int32_t {
    // A row's login (the logins before a command, after a search, around an upgrade): attempted
    // again while the camera cannot be reached, until its time-out; automatic reconnection on;
    // a handle whose login failed stays with the record, as every later command expects.
    Table,
    // One attempt for an asker that waits for the outcome itself (the single view, the
    // configuration run, the image test): a handle whose login failed, timed out or was
    // cancelled is logged out.
    Direct,
};

struct LoginRequest;
using LoginRequestPtr = std::shared_ptr<LoginRequest>;

struct LoginRequest final {
    static constexpr uint32_t NormalTimeoutMs = 8000;
    static constexpr uint32_t RebootTimeoutMs = 180000; // device in stage 3 (restarting)

    enum Outcome : int32_t { Pending = 0, LoggedIn = 1, Failed = -1, TimedOut = -2, Cancelled = -3 };

    DevicePtr device;
    LoginKind kind = LoginKind::Table;
    // Nominal: from the request for a row's login, from the attempt's return for a direct one.
    uint32_t timeoutMs = NormalTimeoutMs;

    // From IP_NET_DVR_Login: above 0 the session, below 0 the SDK's refusal (IP_NET_DVR_ERR_*).
    std::atomic<int32_t> handle{0};
    std::atomic<int32_t> outcome{Pending};
    // The status event that decided the outcome (4, 2, 5, 31), 0 when none did.
    std::atomic<int32_t> event{0};
    // An attempt has returned (for a direct login: its one attempt).
    std::atomic<bool> attempted{false};
    // The outcome is in the record and the asker's callback has returned.
    std::atomic<bool> settled{false};
    // Held while a progress text of the row is posted (no SDK call, no wait under it); the
    // outcome's texts are posted after it was free once, so a progress text never follows them.
    std::mutex progressLock;
    // Woken when its attempt returns or its outcome has settled (waited on with the service's
    // lock): a login wakes only those who wait for it, not every waiting asker (a run's 250
    // workers woke for every one of 250 logins).
    std::condition_variable_any changed;

    // The service's own, under its lock.
    struct Private {
        uint32_t start = 0;      // tick the time-out counts from; 0: not yet counting
        uint32_t retryStart = 0; // tick of the latest attempt of a restarting device
        uint32_t nextAttempt = 0; // tick from which a restarting device is attempted again
        int32_t shownSecond = -1; // the seconds the row was last told (under progressLock)
        bool inFlight = false;   // an attempt thread has it
        std::function<void(const LoginRequestPtr&)> done;
    } own;
};

} // namespace vx::access

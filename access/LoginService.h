#pragma once
// The one way the tool logs a device in: login(device) returns at once, the outcome comes later.
//
//   asker ──login()──▶ pending list ──▶ attempt thread: IP_NET_DVR_Login ──▶ handle
//                                                                              │
//   SDK status event (4 / 2, 5, 31) ──onOutcome()──────────────────────────────┤
//                                                                              ▼
//                         settle: the record, then the asker's callback, then waiters wake
//
// The SDK may report an outcome before IP_NET_DVR_Login has returned its handle: such an outcome
// is kept (bounded, per handle) and taken when the attempt returns, so each outcome is applied
// exactly once, by whichever of the two threads comes second.
//
// Threads: the attempt threads make the blocking IP_NET_DVR_Login calls (several at once, so one
// camera that never answers does not hold the others back); the login thread ends logins past
// their time-out and schedules the retries of the rows' logins. An outcome is settled on the
// thread that learned it (an SDK callback thread or an attempt thread).
//
// Cameras restarting after an upgrade have attempt threads of their own, one per camera up to
// RestartAttemptLimit (started as they are needed, joined on stop): an attempt on a camera
// that is not back yet lasts the SDK's whole unreachable wait, so sharing the four ordinary
// threads made a hundred restarting cameras wait their turn for a minute. Each restarting
// camera is attempted again RestartRetryMs after its previous attempt began (at once when that
// attempt took longer), whatever the others do, so a camera is logged in at most one retry
// interval after it is back. The first logins (the batch's, 300 ms apart) keep the four
// ordinary threads.
//
// The lock: it guards the pending list, the kept outcomes and the attempt queue, and nothing
// else. No SDK call, sleep, callback or row update happens while it is held, so a thread that
// waits for it (an SDK callback) never waits for a camera.

#include "access/LoginRequest.h"
#include "platform/PollingThread.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <memory>
#include <vector>

namespace vx::access {

inline constexpr uint32_t LoginPassPauseMs = 100;
inline constexpr uint32_t LoginIdlePauseMs = 300;
inline constexpr uint32_t RebootFirstAttemptMs = 15000;
// A restarting camera's attempts begin at least this far apart.
inline constexpr uint32_t RestartRetryMs = 1000;

class LoginService final {
public:
    using Done = std::function<void(const LoginRequestPtr&)>;
    // A restarting device's row login is being retried: the time since its latest attempt.
    using RetryHook = std::function<void(const LoginRequestPtr&, uint32_t sinceAttemptMs)>;
    enum class Until { Attempted, Settled };
    static constexpr size_t AttemptThreadCount = 4;
    static constexpr size_t RestartAttemptLimit = 256;

    LoginService();
    ~LoginService();
    LoginService(const LoginService&) = delete;
    LoginService& operator=(const LoginService&) = delete;

    // Set before start().
    void setRetryHook(RetryHook hook);
    // The login thread and the attempt threads.
    void start();
    // Requests the stop of every thread without waiting; stop() requests and joins. A thread
    // inside IP_NET_DVR_Login ends when the call returns (the SDK's end makes it return).
    void requestStop();
    void stop();

    // Asks for a login of `device`; returns at once (null without a device or memory). `done`
    // runs once with the request when its outcome is in the record (also when cancelled),
    // outside the lock, on the thread that learned the outcome. A row's login of a restarting
    // device makes its first attempt 15 s after the request.
    LoginRequestPtr login(const DevicePtr& device, LoginKind kind, uint32_t timeoutMs, Done done = {});
    // Ends a login that has no outcome yet as cancelled (its session, if any, is logged out).
    void cancel(const LoginRequestPtr& request);
    // Cancels every row login and forgets the kept outcomes (the table lets its records go).
    void cancelTableLogins();

    // A login outcome from the SDK's status event (4 logged in; anything else failed).
    void onOutcome(int handle, int event);

    // Waits until the request's attempt has returned or its outcome has been settled; false on
    // time-out or stop. Bounded and interruptible; a waiting thread is reported as waiting.
    bool wait(const LoginRequestPtr& request, Until until, uint32_t nominalMs, std::stop_token stop = {});

    std::vector<LoginRequestPtr> pending() const;
    size_t pendingCount() const;
    // The attempt threads started for restarting cameras so far (at most RestartAttemptLimit).
    size_t restartThreadCount() const;

    // The steps of the threads, which tests also drive directly: one pass of the login thread
    // (returns its pause), one attempt, and what follows an attempt's return.
    uint32_t pass();
    void attempt(const LoginRequestPtr& request);
    void attemptReturned(const LoginRequestPtr& request, int handle);

    // Whether the calling thread holds the service's lock (for the tests' recording layer).
    static bool lockHeldHere();

private:
    class Locked;
    struct Finished {
        LoginRequestPtr request;
        Done done;
    };
    static constexpr size_t KeptOutcomeLimit = 256;

    // Caller holds the lock: takes the request out of the pending list with its outcome; false
    // when it was no longer pending.
    bool finishLocked(LoginRequestPtr request, int32_t outcome, int32_t event, Finished& finished);
    int takeKeptOutcomeLocked(int handle);
    // Queues the request for an attempt: a restarting camera's on the restart queue.
    void queueAttemptLocked(const LoginRequestPtr& request);
    // Starts restart attempt threads until there are `wanted` (at most RestartAttemptLimit);
    // outside the lock.
    void growRestartThreads(size_t wanted);
    // Outside the lock: the record, the asker's callback, the waiters.
    void settle(const Finished& finished);
    // One turn of an attempt thread: the next request of its queue, if one comes within a while.
    uint32_t attemptTurn(std::stop_token stop, bool restarting);

    mutable std::mutex m_lock;
    std::condition_variable_any m_attempts; // the attempt queue got a request
    std::vector<LoginRequestPtr> m_pending;
    std::deque<std::pair<int, int>> m_kept; // (handle, status event)
    std::deque<LoginRequestPtr> m_attemptQueue;
    std::condition_variable_any m_restartAttempts; // the restart queue got a request
    std::deque<LoginRequestPtr> m_restartQueue;
    size_t m_restartBusy = 0; // restart threads inside an attempt
    RetryHook m_retryHook;

    vx::platform::PollingThread m_loginThread;
    std::vector<std::unique_ptr<vx::platform::PollingThread>> m_attemptThreads;
    // Grown by the login thread, stopped and joined with the others; its own lock, never held
    // with m_lock.
    mutable std::mutex m_restartThreadsLock;
    std::vector<std::unique_ptr<vx::platform::PollingThread>> m_restartThreads;
    bool m_stopping = false; // under m_restartThreadsLock: no thread is started any more
};

} // namespace vx::access

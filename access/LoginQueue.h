#pragma once
// The login queue: one request per queued login, worked off by the login thread. The
// status-event callback writes a request's outcome; the login thread moves outcome and handle
// into the device record. Requests are shared: the queue holds them until the login thread
// removes them, the batch login list until EnsureLoggedIn has read them, and a message to the
// event thread until its handler has run.

#include "platform/AutoResetEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "device/DeviceRecord.h"

namespace vx::access {

struct LoginRequest final {
    static constexpr int32_t NormalTimeoutMs = 8000;
    static constexpr int32_t RebootTimeoutMs = 180000; // device in stage 3 (restarting)

    DevicePtr device;
    std::atomic<int32_t> handle{0};  // from IP_NET_DVR_Login once above 0
    std::atomic<int32_t> outcome{0}; // 0 pending, 1 succeeded, -1 failed
    uint32_t start = 0;              // login thread only: tick of its first pass
    uint32_t retryStart = 0;         // login thread only: tick of the latest attempt (stage 3)
    int32_t timeoutMs = NormalTimeoutMs;
};
using LoginRequestPtr = std::shared_ptr<LoginRequest>;

class LoginQueue final {
public:
    // Appends under the login-queue lock; a request of a stage-4 device also goes to the
    // batch login list.
    void add(LoginRequestPtr request, bool batch);
    std::vector<LoginRequestPtr> snapshot() const;
    bool remove(const LoginRequestPtr& request);
    void clear();
    size_t size() const;

    // The login-queue lock, held by the status-event callback over its whole lookup.
    vx::platform::CriticalSection& lock() const { return m_lock; }
    // Caller holds lock(): the first request whose handle equals `handle`.
    LoginRequestPtr findByHandleLocked(int handle) const;

    // Login outcomes that arrived before the login thread stored the handle returned by
    // IP_NET_DVR_Login (the SDK may report faster than the call returns). Caller holds lock().
    void rememberEarlyOutcomeLocked(int handle, int outcome);
    // Caller holds lock(): the outcome remembered for the handle (removed), or 0.
    int takeEarlyOutcomeLocked(int handle);

    // The batch login list of EnsureLoggedIn.
    std::vector<LoginRequestPtr> batchSnapshot() const;
    void clearBatch();

private:
    static constexpr size_t EarlyOutcomeLimit = 256;

    mutable vx::platform::CriticalSection m_lock;
    std::vector<LoginRequestPtr> m_queue;
    std::vector<LoginRequestPtr> m_batch;
    std::deque<std::pair<int, int>> m_early;
};

} // namespace vx::access

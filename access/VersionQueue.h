#pragma once
// The version-request queue: one request per version read (after a search login, before and
// after an upgrade). The version watcher sends each request and times it out; the reply
// callback answers it. Whoever removes a request from the queue passes it on to the event
// thread (message 2027), so exactly one of the two does.

#include "platform/AutoResetEvent.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/DeviceRecord.h"

namespace vx::access {

enum class VersionKind : int32_t {
    AfterSearch = 1,    // shown in the current-version column
    BeforeUpgrade = 2,
    AfterUpgrade = 3,
};

struct VersionRequest final {
    static constexpr uint32_t TimeoutMs = 80000;
    enum State : int32_t { New = 0, Sent = 1, Answered = 2 };

    DevicePtr device;
    VersionKind kind = VersionKind::AfterSearch;
    char version[256] = {};      // written under the queue lock by the reply, before removal
    std::atomic<int32_t> state{New};
    uint32_t start = 0;          // version watcher only
    uint32_t timeoutMs = TimeoutMs;
};
using VersionRequestPtr = std::shared_ptr<VersionRequest>;

class VersionQueue final {
public:
    void add(VersionRequestPtr request);
    std::vector<VersionRequestPtr> snapshot() const;
    // False when the request is no longer queued (someone else removed it).
    bool remove(const VersionRequestPtr& request);
    void clear();
    size_t size() const;

    vx::platform::CriticalSection& lock() const { return m_lock; }
    // Caller holds lock(): the first request whose device holds this session handle.
    VersionRequestPtr findByHandleLocked(int handle) const;
    bool removeLocked(const VersionRequestPtr& request);

private:
    mutable vx::platform::CriticalSection m_lock;
    std::vector<VersionRequestPtr> m_queue;
};

} // namespace vx::access

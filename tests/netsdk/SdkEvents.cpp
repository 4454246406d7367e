/*
 * Keeps what the SDK reports through its status and reply callbacks. attach hands the SDK two
 * static functions with this object as the user pointer; each callback appends a record under
 * m_lock and wakes m_changed, and the readers return copies taken under the same lock. waitStatus
 * and waitReplies block on m_changed until their predicate holds or the wall time runs out, while
 * waitFor and Eventually poll instead. The object has to stay alive as long as the SDK can call
 * back into it.
 */
#include "tests/netsdk/SdkEvents.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vx::netsdk::test {

void SdkEvents::attach()
{
    IP_NET_DVR_SetStatusEventCallBack(&SdkEvents::statusCallback, this);
    IP_NET_DVR_SetAUXResponseCallBack(&SdkEvents::replyCallback, this);
}

int SdkEvents::statusCallback(int handle, int event, long, void* user)
{
    auto* self = static_cast<SdkEvents*>(user);
    {
        std::lock_guard guard(self->m_lock);
        self->m_statuses.push_back({handle, event});
    }
    // Notified after the lock is released, so woken waiters can take it at once.
    self->m_changed.notify_all();
    return 0;
}

int SdkEvents::replyCallback(int handle, int replyCode, const char* text, void* user)
{
    auto* self = static_cast<SdkEvents*>(user);
    ReplyRecord record{handle, replyCode, text ? text : ""};
    // onReply runs before the record is stored and outside m_lock, so it may call the readers or
    // the SDK, and waiters see the reply only after it returns.
    if (self->onReply)
        self->onReply(record);
    {
        std::lock_guard guard(self->m_lock);
        self->m_replies.push_back(std::move(record));
    }
    self->m_changed.notify_all();
    return 0;
}

void SdkEvents::clear()
{
    std::lock_guard guard(m_lock);
    m_statuses.clear();
    m_replies.clear();
    onReply = nullptr;
}

std::vector<StatusRecord> SdkEvents::statuses() const
{
    std::lock_guard guard(m_lock);
    return m_statuses;
}

std::vector<ReplyRecord> SdkEvents::replies() const
{
    std::lock_guard guard(m_lock);
    return m_replies;
}

std::vector<ReplyRecord> SdkEvents::repliesFor(int handle, int command) const
{
    std::lock_guard guard(m_lock);
    std::vector<ReplyRecord> result;
    for (const auto& r : m_replies)
        if (r.handle == handle && r.command() == command)
            result.push_back(r);
    return result;
}

int SdkEvents::waitStatus(int handle, std::initializer_list<int> events, int wallMs)
{
    std::unique_lock lock(m_lock);
    int found = 0;
    // The predicate is tried before any wait, so an event already recorded returns at once; the
    // earliest matching record wins, not the latest, and on timeout found stays 0.
    m_changed.wait_for(lock, std::chrono::milliseconds(wallMs), [&] {
        for (const auto& s : m_statuses)
            if (s.handle == handle && std::find(events.begin(), events.end(), s.event) != events.end()) {
                found = s.event;
                return true;
            }
        return false;
    });
    return found;
}

bool SdkEvents::waitReplies(int handle, int command, size_t count, int wallMs)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(wallMs), [&] {
        size_t n = 0;
        for (const auto& r : m_replies)
            n += r.handle == handle && r.command() == command;
        return n >= count;
    });
}

bool SdkEvents::waitFor(const std::function<bool()>& done, int wallMs)
{
    // Polling keeps m_lock free while done runs, so done may itself call replies() or statuses().
    return Eventually(done, wallMs);
}

bool Eventually(const std::function<bool()>& condition, int wallMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    // The condition is tried before the deadline, so it runs at least once even with wallMs 0;
    // between tries the thread sleeps 5 ms.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace vx::netsdk::test

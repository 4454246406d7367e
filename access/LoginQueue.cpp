/*
 * Holds the queued login requests, a batch list of some of them and a bounded list of outcomes
 * that arrived before their request had a handle. Methods without the Locked suffix take the lock
 * themselves; the Locked ones expect the caller to hold it.
 */
#include "access/LoginQueue.h"

#include <algorithm>

namespace vx::access {

void LoginQueue::add(LoginRequestPtr request, bool batch)
{
    std::lock_guard guard(m_lock);
    // A batch request is kept in both lists; remove takes it only from the main queue, so it stays
    // in the batch until clearBatch.
    if (batch)
        m_batch.push_back(request);
    m_queue.push_back(std::move(request));
}

std::vector<LoginRequestPtr> LoginQueue::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_queue;
}

bool LoginQueue::remove(const LoginRequestPtr& request)
{
    std::lock_guard guard(m_lock);
    const auto it = std::find(m_queue.begin(), m_queue.end(), request);
    if (it == m_queue.end())
        return false;
    m_queue.erase(it);
    return true;
}

void LoginQueue::clear()
{
    std::lock_guard guard(m_lock);
    m_queue.clear();
    m_batch.clear();
    m_early.clear();
}

size_t LoginQueue::size() const
{
    std::lock_guard guard(m_lock);
    return m_queue.size();
}

LoginRequestPtr LoginQueue::findByHandleLocked(int handle) const
{
    // A handle of 0 or below never matches a request.
    if (handle <= 0)
        return nullptr;
    for (const LoginRequestPtr& request : m_queue)
        if (request->handle.load() == handle)
            return request;
    return nullptr;
}

void LoginQueue::rememberEarlyOutcomeLocked(int handle, int outcome)
{
    if (handle <= 0)
        return;
    // Bounded: an outcome whose request never shows up (an unknown handle) ages out.
    if (m_early.size() >= EarlyOutcomeLimit)
        m_early.pop_front();
    m_early.emplace_back(handle, outcome);
}

int LoginQueue::takeEarlyOutcomeLocked(int handle)
{
    // Returns 0 when nothing is kept for the handle; a found outcome is removed, so it is applied
    // at most once.
    const auto it = std::find_if(m_early.begin(), m_early.end(), [handle](const auto& e) { return e.first == handle; });
    if (it == m_early.end())
        return 0;
    const int outcome = it->second;
    m_early.erase(it);
    return outcome;
}

std::vector<LoginRequestPtr> LoginQueue::batchSnapshot() const
{
    std::lock_guard guard(m_lock);
    return m_batch;
}

void LoginQueue::clearBatch()
{
    std::lock_guard guard(m_lock);
    m_batch.clear();
}

} // namespace vx::access

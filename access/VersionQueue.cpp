/*
 * Keeps version requests in a vector guarded by one critical section. The public methods take the
 * lock themselves. The Locked methods expect the caller to hold lock(), so a reply can find its
 * request by handle and remove it in one hold. snapshot returns a copy, so callers can iterate
 * without holding the lock.
 */
#include "access/VersionQueue.h"

#include "device/DeviceRecord.h"

#include <algorithm>

namespace vx::access {

void VersionQueue::add(VersionRequestPtr request)
{
    std::lock_guard guard(m_lock);
    m_queue.push_back(std::move(request));
}

std::vector<VersionRequestPtr> VersionQueue::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_queue;
}

bool VersionQueue::remove(const VersionRequestPtr& request)
{
    std::lock_guard guard(m_lock);
    return removeLocked(request);
}

bool VersionQueue::removeLocked(const VersionRequestPtr& request)
{
    // Matches by pointer identity, and only the first match is erased.
    const auto it = std::find(m_queue.begin(), m_queue.end(), request);
    if (it == m_queue.end())
        return false;
    m_queue.erase(it);
    return true;
}

void VersionQueue::clear()
{
    std::lock_guard guard(m_lock);
    m_queue.clear();
}

size_t VersionQueue::size() const
{
    std::lock_guard guard(m_lock);
    return m_queue.size();
}

VersionRequestPtr VersionQueue::findByHandleLocked(int handle) const
{
    // A handle of zero or less never matches, so a device without a session finds no request.
    if (handle <= 0)
        return nullptr;
    for (const VersionRequestPtr& request : m_queue)
        if (request->device && request->device->sessionHandle.load() == handle)
            return request;
    return nullptr;
}

} // namespace vx::access

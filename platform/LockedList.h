#pragma once
// An ordered list shared between threads, with its own lock: the queues and wait lists of the
// tool. Every access takes the lock, reads included, so a callback thread can search the list
// while the UI thread or a worker changes it. A caller that must keep a lookup and its change
// together holds lock() and uses the *Locked members.

#include "platform/AutoResetEvent.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

namespace vx::platform {

template <typename T>
class LockedList {
public:
    LockedList() = default;
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    void append(T item)
    {
        std::lock_guard guard(m_lock);
        m_items.push_back(std::move(item));
    }
    // Caller holds lock().
    void appendLocked(T item) { m_items.push_back(std::move(item)); }
    const std::vector<T>& itemsLocked() const { return m_items; }
    // Removes the first occurrence; false when the item is not in the list.
    bool remove(const T& item)
    {
        std::lock_guard guard(m_lock);
        return removeLocked(item);
    }
    bool removeLocked(const T& item)
    {
        const auto it = std::find(m_items.begin(), m_items.end(), item);
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }
    void clear()
    {
        std::vector<T> dropped;
        {
            std::lock_guard guard(m_lock);
            dropped.swap(m_items);
        }
        // Items are released outside the lock: a release may run a destructor that takes it.
    }
    size_t size() const
    {
        std::lock_guard guard(m_lock);
        return m_items.size();
    }
    bool empty() const { return size() == 0; }
    bool contains(const T& item) const
    {
        std::lock_guard guard(m_lock);
        return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
    }
    std::vector<T> snapshot() const
    {
        std::lock_guard guard(m_lock);
        return m_items;
    }
    // The first item that satisfies `match`, or a default (empty) item.
    template <typename Match>
    T findIf(Match match) const
    {
        std::lock_guard guard(m_lock);
        return findIfLocked(match);
    }
    template <typename Match>
    T findIfLocked(Match match) const
    {
        const auto it = std::find_if(m_items.begin(), m_items.end(), match);
        return it == m_items.end() ? T{} : *it;
    }

    CriticalSection& lock() const { return m_lock; }

private:
    mutable CriticalSection m_lock;
    std::vector<T> m_items;
};

} // namespace vx::platform

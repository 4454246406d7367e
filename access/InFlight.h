#pragma once
// Objects handed to the event thread inside a (code, word, long) message. The word carries a
// key; the object stays owned here until the handler takes it, so a message dropped when the
// thread stops never leaks its object.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace vx::access {

template <typename T>
class InFlight final {
public:
    uintptr_t park(std::shared_ptr<T> object)
    {
        std::lock_guard guard(m_lock);
        const uintptr_t key = ++m_nextKey;
        m_parked.emplace(key, std::move(object));
        return key;
    }

    // Null when the key is unknown (already taken or never parked).
    std::shared_ptr<T> take(uintptr_t key)
    {
        std::lock_guard guard(m_lock);
        const auto it = m_parked.find(key);
        if (it == m_parked.end())
            return nullptr;
        auto object = std::move(it->second);
        m_parked.erase(it);
        return object;
    }

    void clear()
    {
        std::lock_guard guard(m_lock);
        m_parked.clear();
    }

private:
    std::mutex m_lock;
    uintptr_t m_nextKey = 0;
    std::unordered_map<uintptr_t, std::shared_ptr<T>> m_parked;
};

} // namespace vx::access

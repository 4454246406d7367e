#pragma once
// Dispatch by code: the SDK's reply codes and status events, and the event thread's messages,
// reach the subsystem that registered for the code. A subsystem registers its handlers when it
// is created (before the access layer starts), so no central switch lists every subsystem.
//
// Several handlers may share a code. They are tried newest first; a handler returns true when
// it has dealt with the call, which ends the dispatch, and false to let older handlers (the
// access layer's defaults) have it. A code without a handler is dropped.
//
// Threads: dispatch runs on SDK callback threads and the event thread at once; registration
// takes the lock exclusively, so it must not happen from inside a handler.

#include <functional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace vx::access {

template <typename... Args>
class Router final {
public:
    using Handler = std::function<bool(Args...)>;

    void add(int code, Handler handler)
    {
        std::unique_lock guard(m_lock);
        auto& chain = m_handlers[code];
        chain.insert(chain.begin(), std::move(handler));
    }

    // True when a handler dealt with the call.
    bool dispatch(int code, Args... args) const
    {
        std::shared_lock guard(m_lock);
        const auto it = m_handlers.find(code);
        if (it == m_handlers.end())
            return false;
        for (const Handler& handler : it->second)
            if (handler(args...))
                return true;
        return false;
    }

    bool handles(int code) const
    {
        std::shared_lock guard(m_lock);
        return m_handlers.count(code) != 0;
    }

private:
    mutable std::shared_mutex m_lock;
    std::unordered_map<int, std::vector<Handler>> m_handlers;
};

} // namespace vx::access

#include "access/WindowEvents.h"

#include <mutex>
#include <unordered_map>

namespace vx::access {

QEvent::Type WindowEventType(int messageCode)
{
    static std::mutex lock;
    static std::unordered_map<int, QEvent::Type> types;
    std::lock_guard guard(lock);
    auto [it, added] = types.try_emplace(messageCode, QEvent::None);
    if (added)
        it->second = static_cast<QEvent::Type>(QEvent::registerEventType());
    return it->second;
}

} // namespace vx::access

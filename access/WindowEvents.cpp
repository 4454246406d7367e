/*
 * Maps message codes to registered Qt event types and posts events to the window. When built with
 * thread sanitizer, it marks release and acquire points around the hand-over.
 */
#include "access/WindowEvents.h"

#include <QCoreApplication>

#include <mutex>
#include <unordered_map>

#if defined(__SANITIZE_THREAD__)
#define VX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VX_THREAD_SANITIZER 1
#endif
#endif
#ifdef VX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace vx::access {

QEvent::Type WindowEventType(int messageCode)
{
    static std::mutex lock;
    static std::unordered_map<int, QEvent::Type> types;
    std::lock_guard guard(lock);
    // Each code is registered with Qt only once, under the lock; later calls return the same type.
    auto [it, added] = types.try_emplace(messageCode, QEvent::None);
    if (added)
        it->second = static_cast<QEvent::Type>(QEvent::registerEventType());
    return it->second;
}

void PostWindowEvent(QObject* target, QEvent* event)
{
#ifdef VX_THREAD_SANITIZER
    // This pairs with the acquire in TakeWindowEvent, so the sanitizer sees the poster's writes to
    // the event as happening before the receiver reads them.
    __tsan_release(event);
#endif
    QCoreApplication::postEvent(target, event);
}

void TakeWindowEvent([[maybe_unused]] const QEvent* event)
{
#ifdef VX_THREAD_SANITIZER
    __tsan_acquire(const_cast<QEvent*>(event));
#endif
}

} // namespace vx::access

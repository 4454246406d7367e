#pragma once
// A call run later on the thread of a Qt object, posted from any thread, that the thread
// sanitizer sees as handed over. Qt delivers a queued call through the receiving thread's event
// queue under its own futex-based lock, which the sanitizer cannot see (Qt is not
// instrumented), so it took the receiver's first read of the call's captures for a race with
// their construction on the posting thread. Every post to a thread's queue and every delivery
// from it take the same lock in Qt; one release after the captures are written and one acquire
// before they are read tell the sanitizer exactly that. In other builds this is
// QMetaObject::invokeMethod with Qt::QueuedConnection and nothing more.

#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VX_QUEUED_CALL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VX_QUEUED_CALL_TSAN 1
#endif
#endif
#ifdef VX_QUEUED_CALL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace vx::platform {

// Captured last by the posted call, so that it is constructed (and releases) after every other
// capture has been written, also when Qt moves the call into its own slot object.
class QueuedHandOver final {
public:
    QueuedHandOver() { release(); }
    QueuedHandOver(const QueuedHandOver&) { release(); }
    QueuedHandOver(QueuedHandOver&&) noexcept { release(); }
    QueuedHandOver& operator=(const QueuedHandOver&) = delete;
    QueuedHandOver& operator=(QueuedHandOver&&) = delete;
    ~QueuedHandOver() = default;

    // On the receiving thread, before the call reads any capture. Reads nothing itself.
    static void take()
    {
#ifdef VX_QUEUED_CALL_TSAN
        __tsan_acquire(&s_queue);
#endif
    }

private:
    static void release()
    {
#ifdef VX_QUEUED_CALL_TSAN
        __tsan_release(&s_queue);
#endif
    }
    // Stands for Qt's event queue lock; only its address is used.
    static inline char s_queue = 0;
};

// Runs `work` on `target`'s thread from its event loop. False when Qt refused the call.
template <typename F>
bool InvokeQueued(QObject* target, F&& work)
{
    return QMetaObject::invokeMethod(
        target,
        [work = std::forward<F>(work), handOver = QueuedHandOver{}]() mutable {
            QueuedHandOver::take();
            work();
        },
        Qt::QueuedConnection);
}

} // namespace vx::platform

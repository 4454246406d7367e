// A plain data race between a QTimer slot and a std::thread: the thread writes a plain int while
// the timer's slot, run by Qt's event loop, writes it too, with nothing ordering the two. Built
// only with the thread sanitizer; the suite's checker must report it (exit status 66), which a
// suppression covering the whole of Qt would hide.

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

int g_shared = 0;  // deliberately unsynchronised

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::atomic<bool> written{false};
    // The thread's write comes after its creation, so the thread's start orders nothing after it.
    std::thread writer([&written] {
        g_shared = 1;
        written.store(true, std::memory_order_relaxed);
    });
    // A timer object, so that the slot runs from the event loop's timer dispatch (a zero
    // single-shot with a functor would be a posted call instead).
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        // Relaxed and polled: no acquire that would order the thread's write before the slot's.
        for (int i = 0; i < 2000 && !written.load(std::memory_order_relaxed); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_shared = 2;
        app.quit();
    });
    timer.start();
    QTimer::singleShot(std::chrono::seconds(10), &app, &QCoreApplication::quit);
    app.exec();
    writer.join();
    return g_shared == 2 ? 0 : 1;
}

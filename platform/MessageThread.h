#pragma once
// A thread with a message queue of (code, word, long) messages, standing in for a Windows
// thread that runs a GetMessage loop. The handler runs on the thread, one message at a time,
// and receives the thread's stop token so that long work can end early.
//
// A message may carry a shared object (a device record, a request): the queue keeps it alive
// until the handler has run, or until a stop drops the message, so nothing a message refers to
// can be freed under the thread and nothing is leaked when it is dropped.
//
// Stopping follows the rule of every thread of the tool (see PollingThread.h): stop() requests
// the stop, drops what is queued, wakes the thread and joins it. Every wait of a handler is
// interruptible by the stop token, so the join returns as soon as the running handler notices.

#include <any>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace vx::platform {

struct ThreadMessage {
    uint32_t code = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::any payload;

    // The carried object when it is a std::shared_ptr<T>, else null.
    template <typename T>
    std::shared_ptr<T> object() const
    {
        const auto* held = std::any_cast<std::shared_ptr<T>>(&payload);
        return held ? *held : nullptr;
    }
};

class MessageThread final {
public:
    using Handler = std::function<void(const ThreadMessage&, std::stop_token)>;

    MessageThread(std::string name, Handler handler);
    ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    void start();
    // False when the thread is not running or is stopping; the message is then dropped.
    bool post(uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0, std::any payload = {});
    size_t pending() const;
    // Requests the stop, drops queued messages and joins the thread.
    void stop();
    bool running() const;
    std::stop_token stopToken() const { return m_stop.get_token(); }
    const std::string& name() const { return m_name; }

private:
    void run(std::stop_token stop);

    std::string m_name;
    Handler m_handler;
    std::stop_source m_stop;
    mutable std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::deque<ThreadMessage> m_queue;
    bool m_running = false;
    std::thread m_thread;
};

} // namespace vx::platform

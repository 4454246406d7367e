#pragma once
// A thread with a message queue of (code, word, long) messages, standing in for a Windows
// thread that runs a GetMessage loop. The handler runs on the thread, one message at a time,
// and receives the thread's stop token so that long work can end early. Stopping is
// cooperative: Stop requests it, wakes the thread, and joins within a bounded time.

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
    bool post(uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0);
    size_t pending() const;
    // Requests the stop, drops queued messages and waits up to the wall timeout for the
    // handler to return. Returns false when the thread did not end in time: it is then left
    // to finish on its own (detached), never killed.
    bool stop(std::chrono::milliseconds wallTimeout = std::chrono::seconds(5));
    bool running() const;
    std::stop_token stopToken() const { return m_stop.get_token(); }
    const std::string& name() const { return m_name; }

private:
    // Shared with the thread, so that a thread left to finish after a timed-out stop never
    // touches freed memory of this object.
    struct State {
        std::mutex lock;
        std::condition_variable_any wake;
        std::condition_variable finished;
        std::deque<ThreadMessage> queue;
        bool running = false;
        bool done = false;
    };
    static void run(std::shared_ptr<State> state, Handler handler, std::stop_token stop);

    std::string m_name;
    Handler m_handler;
    std::stop_source m_stop;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::thread m_thread;
};

} // namespace vx::platform

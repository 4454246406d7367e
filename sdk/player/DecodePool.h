#pragma once
// The threads that decode the ports' video. A stream callback only queues its block on the
// port (PlayerPort::inputVideo), so the SDK's stream threads never wait for a decoder and no
// block is lost on the way in; the pool decodes the ports that have blocks waiting.
//
// One thread per core, each with its own ports (a port is given a thread when it is created,
// in turn): a decoder's state stays in one core's cache and the threads share no queue. A
// thread serves its ports round robin, a few blocks of one port per turn, so that a port with
// a backlog cannot starve the others.
//
// The pool is created with the first port and joins its threads when the process ends.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::player {

class PlayerPort;

class DecodePool final {
public:
    static DecodePool& instance();
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // The thread a new port is given.
    size_t nextThread();
    // The port has blocks waiting and is in no turn yet.
    void schedule(size_t thread, std::shared_ptr<PlayerPort> port);

private:
    struct Worker {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::shared_ptr<PlayerPort>> ready;
        bool stopping = false;
        std::thread thread;
    };

    DecodePool();
    void work(Worker& worker);

    std::vector<std::unique_ptr<Worker>> m_workers;
    std::atomic<size_t> m_next{0};
};

} // namespace vx::player

#pragma once
// A loopback relay in front of a TCP server that holds back each connection's first answer
// for a while and then passes everything through: a camera that is slow to answer a session's
// first request. One thread polls every socket in short slices and stops with the object.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace vx::player::test {

class SlowAnsweringRelay {
public:
    // target: the server's loopback port; hold: how long the first answer of each connection waits.
    SlowAnsweringRelay(uint16_t target, std::chrono::milliseconds hold);
    ~SlowAnsweringRelay();
    SlowAnsweringRelay(const SlowAnsweringRelay&) = delete;
    SlowAnsweringRelay& operator=(const SlowAnsweringRelay&) = delete;

    // 0 when the relay could not listen.
    uint16_t port() const { return m_port; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        std::chrono::steady_clock::time_point releaseAt;
        std::vector<char> held; // the server's bytes before releaseAt
        bool closed = false;
    };
    void run();
    void accept();
    void pass(Pair& pair, bool fromClient);

    const uint16_t m_target;
    const std::chrono::milliseconds m_hold;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::vector<Pair> m_pairs; // the relay thread's own
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace vx::player::test

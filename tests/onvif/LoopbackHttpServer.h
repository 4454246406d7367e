#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1:<free port> for the client's tests: one thread, one
// connection at a time (kept alive across requests), each request answered by the test's
// handler with a canned reply. Every wait is a short poll slice that checks the stop flag,
// and the server stops by itself after its lifetime even if a test forgets it; the destructor
// stops and joins the thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

struct HttpRequestSeen {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // names lower-cased
    std::string body;
    size_t connection = 0; // which accepted connection carried it (1, 2, ...)
    std::string header(const std::string& lowerName) const;
};

struct CannedReply {
    std::string raw;       // status line, headers and body as sent
    bool hang = false;     // read the request, never answer (until the client goes away)
    static CannedReply Soap(int status, const std::string& envelope);
    static CannedReply Status(int status, const std::string& reason, const std::string& extraHeaders = {});
};

class LoopbackHttpServer {
public:
    // `index` counts requests from 0 over the server's lifetime.
    using Handler = std::function<CannedReply(const HttpRequestSeen& request, size_t index)>;

    explicit LoopbackHttpServer(Handler handler, std::chrono::seconds lifetime = std::chrono::seconds(60));
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t port() const { return m_port; }
    std::string url(const std::string& path = "/onvif/device_service") const;
    std::vector<HttpRequestSeen> requests() const;
    // True once `count` requests arrived; false after `timeout`.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    void run();
    void serveConnection(int fd, size_t connection);

    Handler m_handler;
    std::chrono::steady_clock::time_point m_deadline;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<HttpRequestSeen> m_requests;
    std::thread m_thread;
};

} // namespace vx::test

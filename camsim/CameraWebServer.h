#pragma once
// The simulator's HTTP server for the cameras' web pages, on a loopback address only:
// "/" lists the cameras, "/camera/ADDRESS" shows the camera at that logical address (the first
// online one when several share it). Requests are bounded: a body of at most 4 KiB, headers
// and request line as cpp-httplib limits them, 2 s to send a request (a slow client is cut
// off), few keep-alive requests per connection; garbage gets 400, unknown paths 404.
// start() and stop() own the server's thread: stop() returns when it has ended.

#include "camsim/CameraWebPages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace vx::camsim {

class CameraWebServer final {
public:
    // Called on the server's threads; returns the cameras as they are now.
    using StateSource = std::function<std::vector<CameraPageState>()>;

    explicit CameraWebServer(StateSource source);
    ~CameraWebServer();
    CameraWebServer(const CameraWebServer&) = delete;
    CameraWebServer& operator=(const CameraWebServer&) = delete;

    // Listens on ip (a loopback address) and any free port. False when it cannot.
    bool start(uint32_t ip);
    void stop();
    uint16_t port() const { return m_port; }

private:
    StateSource m_source;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
    uint16_t m_port = 0;
};

} // namespace vx::camsim

/*
 * Runs a cpp-httplib server on a loopback address, with a pool of four threads, a bounded body
 * size, timeouts and a cap on keep-alive requests. Each request asks m_source for a fresh list of
 * cameras. start binds first, then listens on its own thread, which sets m_ended when listening
 * returns. stop repeats the server's stop until that flag is set, then joins the thread.
 */
#include "camsim/CameraWebServer.h"

#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <httplib.h>

namespace vx::camsim {
namespace {

constexpr size_t MaxBodyBytes = 4096;
constexpr time_t RequestTimeoutSeconds = 2;
constexpr size_t KeepAliveRequests = 5;
constexpr size_t ServerThreads = 4;
constexpr const char* Html = "text/html; charset=utf-8";

} // namespace

CameraWebServer::CameraWebServer(StateSource source) : m_source(std::move(source)) {}

CameraWebServer::~CameraWebServer() { stop(); }

bool CameraWebServer::start(uint32_t ip)
{
    // A second start while running is refused, as is any address that is not loopback.
    if (m_server || !vx::platform::IsLoopbackAddress(ip))
        return false;
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(ServerThreads); };
    server->set_payload_max_length(MaxBodyBytes);
    server->set_read_timeout(RequestTimeoutSeconds, 0);
    server->set_write_timeout(RequestTimeoutSeconds, 0);
    server->set_keep_alive_timeout(RequestTimeoutSeconds);
    server->set_keep_alive_max_count(KeepAliveRequests);
    server->Get("/", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(CameraIndexHtml(m_source()), Html);
    });
    // The pattern only shapes the address as 7 to 15 digits and dots. The match against camera.ip
    // is exact, so a well-formed but unknown address gets 404.
    server->Get(R"(/camera/([0-9.]{7,15}))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string address = request.matches[1];
        const std::vector<CameraPageState> cameras = m_source();
        const CameraPageState* found = nullptr;
        for (const CameraPageState& camera : cameras)
            if (camera.ip == address && (!found || (!found->online && camera.online)))
                found = &camera;
        if (!found) {
            response.status = 404;
            response.set_content("no camera at " + address + "\n", "text/plain");
            return;
        }
        response.set_content(CameraPageHtml(*found), Html);
    });
    char host[16];
    const int port = server->bind_to_any_port(std::string(vx::platform::FormatIpv4(ip, host)));
    if (port <= 0)
        return false;
    // bind_to_any_port chose a free port. A result of zero or below was treated above as failure
    // to bind.
    m_port = static_cast<uint16_t>(port);
    m_server = std::move(server);
    // Reset before the thread starts, so stop does not take a flag left from a previous run as
    // this run's end.
    m_ended = false;
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_ended = true;
    });
    return true;
}

void CameraWebServer::stop()
{
    if (!m_server)
        return;
    // A stop asked before the thread has entered its accept loop does nothing: ask again until
    // the thread has ended (it enters the loop at once, so this takes a few turns at most).
    while (!m_ended) {
        m_server->stop();
        if (!m_ended)
            vx::platform::Sleep(1);
    }
    m_thread.join();
    // Released only after the join, because the listening thread uses m_server until it ends.
    m_server.reset();
    m_port = 0;
}

} // namespace vx::camsim

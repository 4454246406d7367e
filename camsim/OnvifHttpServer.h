#pragma once
// The HTTP side of the cameras' ONVIF face: each ONVIF camera listens on a loopback port of
// its own (its XAddr http://127.0.0.1:PORT/onvif/device_service), and every connection is
// served by the simulator's one I/O loop: non-blocking sockets, HTTP/1.1 keep-alive, bodies
// framed by Content-Length, bounded requests. A thread per connection (the web pages' server)
// would let a few hundred keep-alive clients take every thread; here a silent or slow client
// holds a few KiB and no thread.
// Every method runs on the loop thread with the simulator's lock held (the lock is taken by
// the handlers this class registers, so its state and the cameras are read under it).

#include "camsim/OnvifCredentials.h"
#include "camsim/OnvifDeviceService.h"
#include "camsim/VirtualCamera.h"
#include "sdk/netsdk/IoLoop.h"
#include "sdk/netsdk/Socket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx::camsim {

// The onvif-huge-reply fault's body and the onvif-deep-reply fault's nesting.
constexpr uint64_t OnvifHugeReplyBytes = 100ull << 20;
constexpr int OnvifDeepReplyDepth = 10000;
// An image sent to the upload URL may be this large (its bytes are checked, not kept).
constexpr uint64_t MaxOnvifImageBytes = 1ull << 30;
constexpr size_t MaxOnvifConnections = 4096;
// A connection with no traffic either way for this long is closed (nominal ms).
constexpr uint32_t OnvifIdleTimeoutMs = 60000;
// The address the onvif-foreign-xaddr fault gives (TEST-NET-1, never connected to).
inline constexpr const char* ForeignDeviceUrl = "http://192.0.2.10/onvif/device_service";
// The UploadUri the onvif-foreign-upload fault gives (TEST-NET-1, never connected to).
inline constexpr const char* ForeignUploadUrl = "http://192.0.2.10/onvif/firmware/upload";
inline constexpr const char* DeviceServicePath = "/onvif/device_service";

class OnvifHttpServer final {
public:
    struct Hooks {
        std::function<VirtualCamera&(size_t)> camera;
        std::function<void(size_t)> reboot;        // the camera leaves for its reboot now
        std::function<void(size_t)> timersStarted; // a restore's reboot or an upgrade's restart waits
    };

    OnvifHttpServer(netsdk::IoLoop& loop, std::recursive_mutex& lock, uint32_t listenIp, Hooks hooks);
    ~OnvifHttpServer();
    OnvifHttpServer(const OnvifHttpServer&) = delete;
    OnvifHttpServer& operator=(const OnvifHttpServer&) = delete;

    // Opens the camera's listener on a free port. False when no port could be opened.
    bool addCamera(size_t index);
    // A reboot or the control channel's offline: connections close (a reply being sent is
    // finished first) and the port stops listening.
    void cameraLeft(size_t index);
    // Back on the network: the port listens again (the same port when it is still free).
    void cameraBack(size_t index);
    // The XAddr the camera gives for its device service (with onvif-foreign-xaddr, one outside
    // loopback); empty for a camera without the ONVIF face.
    std::string deviceUrl(size_t index) const;
    // Where the device service really listens, whatever the camera claims.
    std::string serviceUrl(size_t index) const;
    // "rtsp://HOST:PORT/SERIAL" (serial percent-encoded): the profiles' streams add "/main" and
    // "/sub". The port is the simulator's RTSP server's (setStreamPort).
    std::string streamBase(size_t index) const;
    void setStreamPort(uint16_t port) { m_streamPort = port; }
    uint16_t port(size_t index) const;
    // Closes connections idle for OnvifIdleTimeoutMs (looked at twice a second).
    void tick(uint32_t now);
    size_t connectionCount() const { return m_connections.size(); }
    // Closes every socket without touching the loop: for after the loop has stopped.
    void closeAll();

private:
    template <typename Server>
    friend void ServeReadyConnection(Server& server, int fd, uint32_t events);
    struct Endpoint;
    struct Connection;

    void onAccept(size_t index);
    void onReady(int fd, uint32_t events);
    void readIn(Connection& c);
    void process(Connection& c);
    bool takeHead(Connection& c);
    void takeUpload(Connection& c);
    void finishUpload(Connection& c);
    void answerSoap(Connection& c, std::string_view body);
    // The service addresses the camera gives (outside loopback with onvif-foreign-xaddr).
    OnvifEndpoints endpointsOf(size_t index) const;
    void sendReply(Connection& c, int status, const std::string& content);
    void sendPlain(Connection& c, int status, bool keepAlive);
    void writeOut(Connection& c);
    void updateInterest(Connection& c);
    void closeConnection(int fd);
    bool listen(Endpoint& endpoint, size_t index, uint16_t port);
    std::string baseUrl(uint16_t port) const;

    netsdk::IoLoop& m_loop;
    std::recursive_mutex& m_lock;
    const uint32_t m_listenIp;
    Hooks m_hooks;
    std::vector<std::unique_ptr<Endpoint>> m_endpoints; // by camera index; null: no ONVIF face
    std::unordered_map<int, std::unique_ptr<Connection>> m_connections;
    uint16_t m_streamPort = 0;
    int m_current = -1; // the connection whose handler runs (closed by the handler, not under it)
    uint32_t m_lastSweep = 0;
};

} // namespace vx::camsim

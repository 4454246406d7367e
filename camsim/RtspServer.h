#pragma once
// The RTSP side of the cameras' ONVIF face: one port for the whole simulator (the stream
// addresses GetStreamUri gives, rtsp://HOST:PORT/SERIAL/main and .../sub), served by the
// simulator's one I/O loop like the ONVIF HTTP side: non-blocking sockets, no thread per
// connection. OPTIONS, DESCRIBE, SETUP (RTP over the RTSP connection, interleaved; UDP is
// answered 461), PLAY, TEARDOWN, GET_PARAMETER and SET_PARAMETER (keep-alives); every method
// but OPTIONS needs the camera's user and password (Digest or Basic). Each session replays the
// camera's encoded loops (StreamLibrary, encoded on the worker at the first DESCRIBE of that
// picture), paced on the nominal clock by the loop's tick.
// Every method runs on the loop thread with the simulator's lock held.

#include "camsim/RtspMessage.h"
#include "camsim/RtspStreamer.h"
#include "camsim/StreamLibrary.h"
#include "camsim/VirtualCamera.h"
#include "sdk/netsdk/IoLoop.h"
#include "sdk/netsdk/Socket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>

namespace vx::camsim {

constexpr size_t MaxRtspConnections = 4096;
// A session (or a connection without one) that hears nothing from its client for this long is
// closed (nominal ms); announced as the Session header's timeout.
constexpr uint32_t RtspSessionTimeoutMs = 60000;
// Unsent bytes of a connection beyond which its stream skips frames (and resumes at a key frame).
constexpr size_t MaxRtspBacklog = 2u << 20;

class RtspServer final {
public:
    struct Hooks {
        std::function<size_t()> cameraCount;
        std::function<VirtualCamera&(size_t)> camera;
    };

    RtspServer(netsdk::IoLoop& loop, std::recursive_mutex& lock, uint32_t listenIp, StreamLibrary& library,
               Hooks hooks);
    ~RtspServer();
    RtspServer(const RtspServer&) = delete;
    RtspServer& operator=(const RtspServer&) = delete;

    // Listens on a free port of the listen address. False when none could be opened.
    bool open();
    uint16_t port() const { return m_port; }
    // A reboot or the control channel's offline: the camera's connections close.
    void cameraLeft(size_t index);
    // Sends what is due and closes connections silent for RtspSessionTimeoutMs.
    void tick(uint32_t now);
    // Sessions of the camera that are playing.
    int playingCount(size_t index) const;
    // Closes every socket without touching the loop: for after the loop has stopped.
    void closeAll();

private:
    template <typename Server>
    friend void ServeReadyConnection(Server& server, int fd, uint32_t events);
    struct Connection;

    void onAccept();
    void onReady(int fd, uint32_t events);
    void readIn(Connection& c);
    void process(Connection& c);
    // Answers one request; false when it waits for its camera's loops (asked for meanwhile).
    bool answer(Connection& c, const RtspRequest& request);
    enum class MediaState { Ready, Waiting, Failed };
    // The loops of the camera's stream for this connection, asked for when it has none yet.
    MediaState mediaFor(Connection& c, size_t camera, size_t stream);
    // A loop asked for by mediaFor has arrived: the request that waited is answered.
    void mediaArrived(uint64_t id);
    void answerDescribe(Connection& c, const RtspRequest& request);
    void answerSetup(Connection& c, const RtspRequest& request, const std::string& track);
    void answerPlay(Connection& c, const RtspRequest& request);
    void reply(Connection& c, int status, const RtspRequest& request,
               std::vector<std::pair<std::string, std::string>> headers = {}, const std::string& body = {});
    void writeOut(Connection& c);
    void updateInterest(Connection& c);
    void closeConnection(int fd);
    int cameraOf(const std::string& serial) const;
    std::string randomHex(int digits);

    netsdk::IoLoop& m_loop;
    std::recursive_mutex& m_lock;
    const uint32_t m_listenIp;
    StreamLibrary& m_library;
    Hooks m_hooks;
    netsdk::UniqueFd m_listener;
    uint16_t m_port = 0;
    std::unordered_map<int, std::unique_ptr<Connection>> m_connections;
    std::unordered_map<uint64_t, int> m_fdById; // for the loops' callbacks, which outlive nothing
    uint64_t m_nextId = 1;
    std::mt19937_64 m_random;
    int m_current = -1; // the connection whose handler runs (closed by the handler, not under it)
};

} // namespace vx::camsim

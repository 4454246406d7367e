/*
 * Runs a fleet of virtual cameras on one I/O loop. It accepts TCP clients on a lab listener, and
 * in direct mode on a listener per camera. It answers SDK discovery and modify datagrams and ONVIF
 * probes, and leaves ONVIF HTTP and RTSP to servers it builds in startOnvif. A connection starts
 * as New and becomes a Camera session (Hello, Challenge, login, then requests, uploads and a
 * stream) or a Control channel. Loop callbacks and onTick work under m_lock, and public calls that
 * change connections run on the loop through underLoop. Handlers only mark a connection dead, and
 * closeConnection erases it later.
 */
#include "camsim/Simulator.h"

#include "camsim/ControlCommands.h"
#include "camsim/FirmwareCheck.h"
#include "camsim/OnvifDiscovery.h"
#include "camsim/StreamSender.h"
#include "camsim/UploadReceiver.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/wire/Datagram.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/LabInfo.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <optional>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::camsim {

namespace wire = vx::netsdk::wire;
using vx::netsdk::UniqueFd;

// Pairs a virtual camera with its direct-mode listener and the address that listener was bound to,
// so bindCameraListener can tell whether the camera's address changed and a rebind is needed.
struct Simulator::CameraHost {
    explicit CameraHost(CameraSpec spec) : camera(std::move(spec)) {}
    VirtualCamera camera;
    UniqueFd listener; // direct mode
    std::string boundIp;
    uint16_t boundPort = 0;
};

// Per-client state, keyed by descriptor in m_connections. Handlers set dead instead of erasing,
// because callers may still be iterating the map or holding this object; closeConnection does the
// erasing.
struct Simulator::Connection {
    enum class Kind { New, Camera, Control };
    // Callbacks that finish later (a stream request, a firmware verdict) look the connection up by
    // this id, so a reused descriptor cannot get another client's answer.
    uint64_t id = 0; // never reused, unlike the descriptor
    UniqueFd fd;
    // Each stage narrows the frame types the reader takes with acceptOnly: opening, login, session
    // or control frames.
    wire::FrameReader reader;
    // Bytes waiting for the socket. outOffset counts how many of them are already sent, and
    // writeOut clears both once everything has gone.
    std::vector<uint8_t> out;
    size_t outOffset = 0;
    // Mirrors whether EPOLLOUT is registered, so writeOut calls m_loop.modify only when the wanted
    // state changes.
    bool wantWrite = false;
    Kind kind = Kind::New;
    // Fleet index of the camera this session belongs to, set by answerHello; -1 while the
    // connection is New or Control.
    int camera = -1;
    int listenerCamera = -1; // direct mode: the camera whose listener accepted it
    bool loggedIn = false;
    // Fresh per connection in answerHello and checked by checkLogin against the login request.
    wire::Nonce nonce{};
    // opened drives the login-stage timeout and lastReceived the idle timeout of a logged-in
    // session; both are compared in onTick.
    uint32_t opened = 0;
    uint32_t lastReceived = 0;
    // With the delay fault, each frame waits here with the tick at which it is due. onTick moves
    // due frames into out, oldest first.
    std::deque<std::pair<uint32_t, std::vector<uint8_t>>> delayed;
    size_t backlog = 0; // bytes of frames queued (out and delayed) and not yet sent
    // writeOut marks the connection dead once out is flushed and nothing is left in delayed, so a
    // final error or answer still reaches the client.
    bool closeWhenFlushed = false;
    bool dead = false;
    UploadReceiver upload;
    uint64_t packageBytes = 0; // held for the package this connection is sending
    // Set by the first StreamOpen; a second one on the same connection closes it.
    bool streamRequested = false;
    std::unique_ptr<StreamSender> stream;
    // A Hello to a camera that is rebooting with the silent-reboot fault: answered when the
    // camera is back (or never, when the SDK gives up first and closes).
    std::optional<wire::Hello> heldHello;
};

namespace {

// Interval passed to m_loop.start for onTick, which paces timers, stream blocks, delayed frames
// and datagram answers.
constexpr int TickWallMs = 2;
// Bytes read from one connection per readiness event, so that neither an upload nor a flood
// of small requests (a thousand of them fit in 32 KiB) keeps the loop from the others.
constexpr size_t ReadBudget = 32 * 1024;
// Applied to each accepted socket in onAccept as SO_SNDBUF.
constexpr int ConnectionSendBuffer = 512 * 1024;

// Wrap-safe comparison on the 32-bit tick count: with now = 5 and when = 0xFFFFFFF0, now - when is
// 21, so the frame is due. It holds while the two ticks are less than 2^31 ms apart.
bool due(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

// Frames taken from a client at each stage. Before a login only the small frames that open a
// connection are read (the largest, a control command, is 4 KiB), so a thousand connections
// that announce large frames and never log in cost little.
constexpr wire::FrameType OpeningFrames[] = {wire::FrameType::Hello, wire::FrameType::LabInfoRequest,
                                             wire::FrameType::ControlCommand};
// The only frame allowed after a Hello is routed and before the login is settled.
constexpr wire::FrameType LoginFrames[] = {wire::FrameType::LoginRequest};
// A control connection takes nothing but commands for the rest of its life.
constexpr wire::FrameType ControlFrames[] = {wire::FrameType::ControlCommand};
// Taken once a login is accepted. Bye is accepted here so that it reaches onCameraFrame, whose
// default case closes the session.
constexpr wire::FrameType SessionFrames[] = {wire::FrameType::Bye,       wire::FrameType::KeepAlive,
                                             wire::FrameType::KeepAliveAck, wire::FrameType::Request,
                                             wire::FrameType::FileBegin, wire::FrameType::FileChunk,
                                             wire::FrameType::StreamOpen};

// Runs work on the loop thread and returns its result. It calls work directly when already on that
// thread, and otherwise posts it and waits. If the post fails or the wait passes 10 s, it returns
// a value-initialised Result (false for bool), and work may still run later.
template <typename F>
auto underLoop(netsdk::IoLoop& loop, F&& work) -> decltype(work())
{
    using Result = decltype(work());
    if (loop.onLoopThread())
        return work();
    // Held by shared pointer so the task outlives this frame if the wait times out before the loop
    // runs it.
    auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(work));
    std::future<Result> result = task->get_future();
    if (!loop.post([task] { (*task)(); }))
        return Result{};
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return Result{};
    return result.get();
}

} // namespace

// The library gets a poster that runs each of its tasks on the loop under m_lock, so library
// callbacks such as the one in onStreamOpen may touch connections without locking again.
Simulator::Simulator(FleetSpec fleet, SimulatorOptions options)
    : m_fleet(std::move(fleet)), m_options(options),
      m_library(m_worker,
                [this](std::function<void()> task) {
                    return m_loop.post([this, task = std::move(task)] {
                        std::lock_guard guard(m_lock);
                        task();
                    });
                })
{
    for (const CameraSpec& spec : m_fleet.cameras)
        m_cameras.push_back(std::make_unique<CameraHost>(spec));
    // One flag per camera, parallel to m_cameras, that keeps a camera from entering m_timedCameras
    // twice.
    m_cameraTimed.assign(m_cameras.size(), false);
    for (size_t i = 0; i < m_cameras.size(); ++i)
        watchTimers(i); // cameras that appear later
}

// stop returns at once when the simulator was never started or is already stopped.
Simulator::~Simulator() { stop(); }

// 16 bytes fit the longest dotted IPv4 address and its terminator. m_port is the port actually
// bound, which differs from listenPort when that is 0.
std::string Simulator::labAddress() const
{
    char buffer[16];
    return std::string(vx::platform::FormatIpv4(m_options.listenIp, buffer)) + ":" + std::to_string(m_port);
}

// Opens the lab TCP listener and a UDP discovery socket on the same port number, starts the loop,
// then registers sockets on the loop. It fails with a message at the first step that cannot be
// done.
bool Simulator::start(std::string& error)
{
    std::unique_lock guard(m_lock);
    if (m_started) {
        error = "already started";
        return false;
    }
    if (!vx::platform::IsLoopbackAddress(m_options.listenIp)) {
        error = "the simulator listens on loopback addresses only";
        return false;
    }
    // With an ephemeral listenPort (0), the TCP port the kernel picked may be taken for UDP, so it
    // tries again, up to 20 times, with a fresh listener. With a fixed port, the first UDP failure
    // ends the loop.
    for (int attempt = 0; attempt < 20 && !m_udp.valid(); ++attempt) {
        m_listener.reset(netsdk::OpenTcpListener(m_options.listenIp, m_options.listenPort, 1024));
        uint32_t ip = 0;
        if (!m_listener.valid() || !netsdk::LocalAddressOf(m_listener.get(), ip, m_port)) {
            error = "cannot listen on " + labAddress();
            return false;
        }
        m_udp.reset(netsdk::OpenUdpSocket(m_options.listenIp, m_port, false, false));
        if (!m_udp.valid() && m_options.listenPort != 0)
            break;
    }
    if (!m_udp.valid()) {
        error = "cannot open the discovery port " + std::to_string(m_port);
        return false;
    }
    // The loop runs before anything is registered, so every registration below goes through
    // underLoop.
    if (!m_loop.start([this] { onTick(); }, TickWallMs)) {
        error = "cannot start the I/O loop";
        return false;
    }
    m_started = true;
    // Released before underLoop, because the posted work and onTick take m_lock on the loop
    // thread, and holding it here would stall the wait until its timeout.
    guard.unlock();
    const bool ok = underLoop(m_loop, [this] {
        std::lock_guard inner(m_lock);
        const int listener = m_listener.get();
        m_loop.add(listener, EPOLLIN, [this, listener](uint32_t) { onAccept(listener, -1); });
        const int udp = m_udp.get();
        m_loop.add(udp, EPOLLIN, [this, udp](uint32_t) { onDatagram(udp); });
        if (m_options.direct) {
            const uint16_t discovery = m_options.discoveryPort ? m_options.discoveryPort : wire::DefaultDiscoveryPort;
            const int fd = netsdk::OpenUdpSocket(0x7FFFFFFFu, discovery, false, true);
            if (fd < 0)
                return false;
            m_loop.add(fd, EPOLLIN, [this, fd](uint32_t) { onDatagram(fd); });
            m_directDiscovery.reset(fd);
            for (size_t i = 0; i < m_cameras.size(); ++i)
                bindCameraListener(i);
        }
        // Runs on the loop thread with m_lock held, like the registrations before it.
        return startOnvif();
    });
    if (!ok) {
        error = "cannot open the discovery sockets or the cameras' ONVIF ports";
        return false;
    }
    if (m_options.webPages && !m_web.start(m_options.listenIp)) {
        error = "cannot serve the web pages";
        return false;
    }
    return true;
}

// Opens the ONVIF probe socket on an ephemeral port and builds the ONVIF HTTP and RTSP servers
// with hooks back into the cameras. Only cameras that speak ONVIF are added, and those offline
// right now are added and then marked as gone until they come back.
bool Simulator::startOnvif()
{
    m_onvifUdp.reset(netsdk::OpenUdpSocket(m_options.listenIp, 0, false, false));
    uint32_t ip = 0;
    if (!m_onvifUdp.valid() || !netsdk::LocalAddressOf(m_onvifUdp.get(), ip, m_onvifPort))
        return false;
    const int udp = m_onvifUdp.get();
    m_loop.add(udp, EPOLLIN, [this, udp](uint32_t) { onOnvifProbe(udp); });
    OnvifHttpServer::Hooks hooks;
    hooks.camera = [this](size_t index) -> VirtualCamera& { return m_cameras[index]->camera; };
    hooks.reboot = [this](size_t index) { rebootCamera(index, vx::platform::GetTickCount()); };
    hooks.timersStarted = [this](size_t index) { watchTimers(index); };
    m_onvif = std::make_unique<OnvifHttpServer>(m_loop, m_lock, m_options.listenIp, std::move(hooks));
    RtspServer::Hooks rtspHooks;
    rtspHooks.cameraCount = [this] { return m_cameras.size(); };
    rtspHooks.camera = [this](size_t index) -> VirtualCamera& { return m_cameras[index]->camera; };
    m_rtsp = std::make_unique<RtspServer>(m_loop, m_lock, m_options.listenIp, m_library, std::move(rtspHooks));
    if (!m_rtsp->open())
        return false;
    // The ONVIF server is told the RTSP port once the RTSP server has bound it.
    m_onvif->setStreamPort(m_rtsp->port());
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        VirtualCamera& camera = m_cameras[i]->camera;
        if (!camera.state().speaksOnvif)
            continue;
        if (!m_onvif->addCamera(i))
            return false;
        if (!camera.online())
            m_onvif->cameraLeft(i); // appears later
    }
    return true;
}

std::string Simulator::onvifAddress() const
{
    char buffer[16];
    return std::string(vx::platform::FormatIpv4(m_options.listenIp, buffer)) + ":" + std::to_string(m_onvifPort);
}

// Returns an empty string when the web server has no port, that is, when it is not serving.
std::string Simulator::webAddress() const
{
    if (!m_web.port())
        return {};
    char buffer[16];
    return std::string(vx::platform::FormatIpv4(m_options.listenIp, buffer)) + ":" + std::to_string(m_web.port());
}

// Copies the fields the web pages show under m_lock, with each camera's clock text taken at one
// common tick.
std::vector<CameraPageState> Simulator::pageStates() const
{
    std::lock_guard guard(m_lock);
    const uint32_t now = vx::platform::GetTickCount();
    std::vector<CameraPageState> pages;
    for (const auto& host : m_cameras) {
        const CameraSpec& s = host->camera.state();
        pages.push_back({s.serial, s.type, s.ip, s.mac, s.firmwareVersion, host->camera.clockText(now), s.title,
                         host->camera.online()});
    }
    return pages;
}

// m_started is cleared under the lock first, so a second call returns at once. The web server,
// worker and loop are stopped without holding the lock, since their threads take it themselves.
// Sockets and connections are dropped afterwards under the lock.
void Simulator::stop()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_started)
            return;
        m_started = false;
    }
    m_web.stop();
    m_worker.stop();
    m_loop.stop();
    std::lock_guard guard(m_lock);
    if (m_onvif)
        m_onvif->closeAll();
    if (m_rtsp)
        m_rtsp->closeAll();
    m_connections.clear();
    for (auto& host : m_cameras)
        host->listener.reset();
    m_directDiscovery.reset();
    m_listener.reset();
    m_udp.reset();
}

// control copies this handler under the same lock before running a command.
void Simulator::setShutdownHandler(std::function<void()> handler)
{
    std::lock_guard guard(m_lock);
    m_shutdownHandler = std::move(handler);
}

// ---- connections -------------------------------------------------------------------------

void Simulator::onAccept(int listener, int cameraIndex)
{
    // Accepts at most 64 clients per readiness event, so a connect storm cannot hold the loop.
    // Past MaxConnections, each client is accepted and closed at once so the queue still drains.
    std::lock_guard guard(m_lock);
    for (int i = 0; i < 64; ++i) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (m_connections.size() >= MaxConnections) {
            ::close(fd);
            continue;
        }
        // A fixed send buffer: the kernel would otherwise grow it to megabytes for a peer that
        // never reads, and the backlog bound below would take that much work to reach.
        const int sendBuffer = ConnectionSendBuffer;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        auto c = std::make_unique<Connection>();
        c->id = m_nextConnectionId++;
        c->fd.reset(fd);
        c->listenerCamera = cameraIndex;
        c->opened = c->lastReceived = vx::platform::GetTickCount();
        // A new client may send only the opening frames until its first frame decides what it is.
        c->reader.acceptOnly(OpeningFrames);
        // Only EPOLLIN at first; writeOut adds EPOLLOUT while output is waiting.
        m_loop.add(fd, EPOLLIN, [this, fd](uint32_t events) { onConnectionReady(fd, events); });
        m_connections[fd] = std::move(c);
    }
}

// Reads up to ReadBudget bytes and handles every complete frame, then flushes if the socket is
// writable. The connection is closed only at the end, after the last use of c.
void Simulator::onConnectionReady(int fd, uint32_t events)
{
    std::lock_guard guard(m_lock);
    const auto found = m_connections.find(fd);
    // The descriptor may already have been closed by an earlier handler in the same round.
    if (found == m_connections.end())
        return;
    Connection& c = *found->second;
    if (events & EPOLLIN) {
        uint8_t buffer[64 * 1024];
        size_t budget = ReadBudget;
        while (!c.dead && budget > 0) {
            // Each read is bounded by the stack buffer, the room left in the frame reader and the
            // remaining budget. So one event takes at most 32 KiB even though the buffer holds 64
            // KiB.
            const ssize_t n = recv(fd, buffer, std::min({sizeof buffer, c.reader.room(), budget}), MSG_DONTWAIT);
            // A read of 0 means the peer closed; any error other than would-block or interrupt
            // ends the connection too.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                c.dead = true;
                break;
            }
            if (n < 0)
                break;
            budget -= static_cast<size_t>(n);
            c.reader.append(buffer, static_cast<size_t>(n));
            // Every whole frame now buffered: no more bytes may come to wake us for the rest.
            wire::Frame frame;
            while (!c.dead) {
                const auto result = c.reader.next(frame);
                if (result == wire::FrameReader::Result::NeedMore)
                    break;
                if (result == wire::FrameReader::Result::Bad) {
                    c.dead = true;
                    break;
                }
                c.lastReceived = vx::platform::GetTickCount();
                onFrame(c, frame);
            }
        }
    } else if (events & (EPOLLERR | EPOLLHUP)) {
        c.dead = true;
    }
    if (!c.dead && (events & EPOLLOUT))
        writeOut(c);
    if (c.dead)
        closeConnection(fd);
}

// Sends a frame to the handler for the connection's stage. A control connection stays open after
// each answer, and anything other than a well-formed command closes it.
void Simulator::onFrame(Connection& c, const wire::Frame& frame)
{
    switch (c.kind) {
    case Connection::Kind::New:
        onFirstFrame(c, frame);
        return;
    case Connection::Kind::Camera:
        onCameraFrame(c, frame);
        return;
    case Connection::Kind::Control: {
        std::string command;
        if (frame.type != wire::FrameType::ControlCommand ||
            !wire::DecodeText(frame.payload, wire::MaxControlCommandBytes, command)) {
            c.dead = true;
            return;
        }
        std::string answer = control(command);
        // Answers over the wire limit are cut to MaxControlAnswerBytes, not refused.
        if (answer.size() > wire::MaxControlAnswerBytes)
            answer.resize(wire::MaxControlAnswerBytes);
        sendFrame(c, wire::FrameType::ControlAnswer, wire::EncodeText(answer));
        return;
    }
    }
}

// The first frame decides the connection: a lab-info request is answered and then closed after
// flushing; a control command turns it into a Control connection; a Hello starts a camera session;
// anything else closes it.
void Simulator::onFirstFrame(Connection& c, const wire::Frame& frame)
{
    if (frame.type == wire::FrameType::LabInfoRequest) {
        sendFrame(c, wire::FrameType::LabInfo, wire::EncodeText(labInfoText()));
        c.closeWhenFlushed = true;
        writeOut(c);
        return;
    }
    if (frame.type == wire::FrameType::ControlCommand) {
        c.kind = Connection::Kind::Control;
        c.reader.acceptOnly(ControlFrames);
        // The same frame is dispatched again, now under the Control kind, so the first command is
        // answered too.
        onFrame(c, frame);
        return;
    }
    wire::Hello hello;
    if (frame.type != wire::FrameType::Hello || !wire::Decode(frame.payload, hello)) {
        c.dead = true;
        return;
    }
    if (silentlyRebooting(hello, c.listenerCamera)) {
        // Like a camera off the network: no answer; the Hello is answered once the camera is
        // back, if the SDK still waits then.
        c.heldHello = hello;
        return;
    }
    answerHello(c, hello);
}

// Routes a Hello to a camera. With no match the client gets a NoSuchCamera error and the
// connection closes after flushing. Otherwise the session is bound to the camera and a Challenge
// with a new nonce goes out.
void Simulator::answerHello(Connection& c, const wire::Hello& hello)
{
    const int camera = routeHello(hello, c.listenerCamera);
    if (camera < 0) {
        wire::ErrorMessage error{wire::ErrorMessage::NoSuchCamera, "no camera at that address"};
        sendFrame(c, wire::FrameType::Error, wire::Encode(error));
        c.closeWhenFlushed = true;
        writeOut(c);
        return;
    }
    c.kind = Connection::Kind::Camera;
    c.camera = camera;
    c.reader.acceptOnly(LoginFrames);
    c.nonce = wire::RandomNonce();
    wire::Challenge challenge;
    challenge.nonce = c.nonce;
    sendFrame(c, wire::FrameType::Challenge, wire::Encode(challenge));
}

// In direct mode only the camera whose listener accepted the client counts; in lab mode any camera
// the Hello addresses does.
bool Simulator::silentlyRebooting(const wire::Hello& hello, int listenerCamera) const
{
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        const VirtualCamera& camera = m_cameras[i]->camera;
        if ((listenerCamera < 0 || listenerCamera == static_cast<int>(i)) && camera.rebooting() &&
            camera.state().faults.silentReboot && camera.matches(hello.targetAddress, hello.targetPort))
            return true;
    }
    return false;
}

// Called from onTick after a camera finishes rebooting. Each held Hello whose camera is no longer
// silently rebooting is answered now, which can still be a NoSuchCamera error if that camera stays
// offline. answerHello only marks connections, so iterating the map here stays valid.
void Simulator::answerHeldHellos()
{
    for (auto& [fd, c] : m_connections) {
        if (c->dead || !c->heldHello || silentlyRebooting(*c->heldHello, c->listenerCamera))
            continue;
        const wire::Hello hello = *c->heldHello;
        c->heldHello.reset();
        answerHello(*c, hello);
    }
}

// Direct mode accepts only the listener's own camera. Lab mode scans in fleet order and takes the
// first online SDK camera that matches, so if two match, the lower index wins. -1 means no camera.
int Simulator::routeHello(const wire::Hello& hello, int listenerCamera) const
{
    if (listenerCamera >= 0) {
        const VirtualCamera& camera = m_cameras[static_cast<size_t>(listenerCamera)]->camera;
        return camera.online() && camera.state().speaksSdk && camera.matches(hello.targetAddress, hello.targetPort) ? listenerCamera : -1;
    }
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        const VirtualCamera& camera = m_cameras[i]->camera;
        if (camera.online() && camera.state().speaksSdk && camera.matches(hello.targetAddress, hello.targetPort))
            return static_cast<int>(i);
    }
    return -1;
}

// Before login, only a valid LoginRequest is taken. With the silentLogin fault nothing is
// answered, and onTick drops the connection after LoginStageTimeoutMs from its opening.
void Simulator::onCameraFrame(Connection& c, const wire::Frame& frame)
{
    VirtualCamera& camera = m_cameras[static_cast<size_t>(c.camera)]->camera;
    const uint32_t now = vx::platform::GetTickCount();
    if (!c.loggedIn) {
        wire::LoginRequest request;
        if (frame.type != wire::FrameType::LoginRequest || !wire::Decode(frame.payload, request)) {
            c.dead = true;
            return;
        }
        if (camera.state().faults.silentLogin)
            return;
        wire::LoginResult result;
        result.status = camera.checkLogin(request, c.nonce);
        // The session id handed to the client is the descriptor number.
        result.sessionId = static_cast<uint32_t>(c.fd.get());
        // The same timeout onTick applies to logged-in sessions, so a client can pace its
        // keep-alives by it.
        result.idleTimeoutMs = CameraIdleTimeoutMs;
        sendFrame(c, wire::FrameType::LoginResult, wire::Encode(result));
        if (result.status == wire::LoginStatus::Accepted) {
            c.loggedIn = true;
            c.reader.acceptOnly(SessionFrames);
        } else {
            // A refused login is answered and the connection closes once the answer is flushed.
            c.closeWhenFlushed = true;
        }
        writeOut(c);
        return;
    }
    switch (frame.type) {
    case wire::FrameType::KeepAlive:
        sendFrame(c, wire::FrameType::KeepAliveAck, {});
        return;
    case wire::FrameType::KeepAliveAck:
        return;
    // With the dropOnRequest fault a request closes the session without an answer.
    case wire::FrameType::Request: {
        wire::Request request;
        if (!wire::Decode(frame.payload, request) || camera.state().faults.dropOnRequest) {
            c.dead = true;
            return;
        }
        const CameraAction action = camera.handle(request, now);
        // Handling a request can leave a timer pending on the camera; watchTimers puts the camera
        // on onTick's list if so.
        watchTimers(static_cast<size_t>(c.camera));
        for (const wire::Reply& reply : action.replies)
            sendFrame(c, wire::FrameType::Reply, wire::Encode(reply));
        // The replies are queued first. The reboot then marks every session of this camera dead,
        // this one included.
        if (action.reboot)
            rebootCamera(static_cast<size_t>(c.camera), now);
        return;
    }
    case wire::FrameType::FileBegin:
    case wire::FrameType::FileChunk:
        onUploadFrame(c, frame);
        return;
    case wire::FrameType::StreamOpen:
        onStreamOpen(c, frame);
        return;
    default: // Bye or anything out of place
        c.dead = true;
        return;
    }
}

// A FileBegin replaces any unfinished upload and reserves room for firmware; a FileChunk continues
// it. Frames the receiver produces are sent in order, a broken upload closes the connection, and a
// completed one is handed to onUploadComplete.
void Simulator::onUploadFrame(Connection& c, const wire::Frame& frame)
{
    UploadReceiver::Output out;
    if (frame.type == wire::FrameType::FileBegin) {
        wire::FileBegin begin;
        if (!wire::Decode(frame.payload, begin)) {
            c.dead = true;
            return;
        }
        releasePackage(c); // an unfinished upload is replaced
        const bool firmware = begin.kind == wire::FileKind::Firmware;
        // Firmware must fit the shared package budget. With packageRoomBytes 100 MB and 70 MB
        // held, a 40 MB package gets no room. Other file kinds never reserve bytes.
        const bool room = !firmware || m_packageBytesHeld + begin.size <= m_options.packageRoomBytes;
        out = c.upload.begin(begin, m_cameras[static_cast<size_t>(c.camera)]->camera.state().faults, room);
        // Bytes are reserved only when the receiver was told there is room.
        if (firmware && room) {
            c.packageBytes = begin.size;
            m_packageBytesHeld += begin.size;
        }
    } else {
        wire::FileChunk chunk;
        if (!wire::Decode(frame.payload, chunk)) {
            c.dead = true;
            return;
        }
        out = c.upload.chunk(chunk);
    }
    if (out.broken) {
        c.dead = true;
        return;
    }
    for (const auto& [type, payload] : out.frames)
        sendFrame(c, type, payload);
    if (out.completed)
        onUploadComplete(c);
}

// Non-firmware files are stored on the camera as audio or other files. A firmware upload gets a
// verdict from CheckFirmware, or a rejection when no package was parsed. The verdict goes to
// onPackageChecked with the connection's id, not a reference.
void Simulator::onUploadComplete(Connection& c)
{
    CompletedUpload upload = c.upload.take();
    const size_t cameraIndex = static_cast<size_t>(c.camera);
    VirtualCamera& camera = m_cameras[cameraIndex]->camera;
    if (upload.kind != wire::FileKind::Firmware) {
        camera.storeFile(upload.kind == wire::FileKind::Audio, {upload.name, std::move(upload.bytes)});
        return;
    }
    // Checked as it arrived: only the verdict is left to take, here on the loop.
    c.packageBytes = 0; // released by the verdict below
    UpgradeRecord record;
    record.name = upload.name;
    record.size = upload.size;
    const FirmwareVerdict verdict = upload.package ? CheckFirmware(*upload.package, camera.state().firmwareIdentify)
                                                   : FirmwareVerdict{false, {}, "not a firmware package"};
    record.accepted = verdict.accepted;
    record.version = verdict.version;
    record.reason = verdict.reason;
    onPackageChecked(c.id, cameraIndex, std::move(record));
}

// Subtracts the connection's reservation with a clamp, so the shared count can never wrap below
// zero; safe to call with nothing reserved.
void Simulator::releasePackage(Connection& c)
{
    m_packageBytesHeld -= std::min(m_packageBytesHeld, c.packageBytes);
    c.packageBytes = 0;
}

// Frees the package's bytes (clamped at zero) and lets the camera judge the upgrade. The camera's
// reply goes to the uploading connection only if that connection is still open and alive.
void Simulator::onPackageChecked(uint64_t connectionId, size_t cameraIndex, UpgradeRecord record)
{
    m_packageBytesHeld -= std::min<uint64_t>(m_packageBytesHeld, record.size);
    const std::optional<wire::Reply> reply =
        m_cameras[cameraIndex]->camera.judgeUpgrade(std::move(record), vx::platform::GetTickCount());
    // A judgement may leave a timer pending on the camera, so the camera is put back on onTick's
    // timed list if needed.
    watchTimers(cameraIndex);
    if (!reply)
        return;
    for (auto& [fd, c] : m_connections)
        if (c->id == connectionId && !c->dead) {
            sendFrame(*c, wire::FrameType::Reply, wire::Encode(*reply));
            return;
        }
}

// Only one StreamOpen per session. Stream numbers above 1 get NoSuchStream and the connection
// closes. Otherwise the library is asked for the camera's video loop, and the answer arrives
// later.
void Simulator::onStreamOpen(Connection& c, const wire::Frame& frame)
{
    wire::StreamOpen open;
    if (!wire::Decode(frame.payload, open) || c.streamRequested) {
        c.dead = true;
        return;
    }
    c.streamRequested = true;
    if (open.stream > 1) {
        sendFrame(c, wire::FrameType::StreamEnd, wire::Encode(wire::StreamEnd{wire::StreamEnd::NoSuchStream}));
        c.closeWhenFlushed = true;
        writeOut(c);
        return;
    }
    const VirtualCamera& camera = m_cameras[static_cast<size_t>(c.camera)]->camera;
    const uint64_t id = c.id;
    const uint32_t stream = open.stream;
    const int cameraIndex = c.camera;
    m_library.request(camera.state().ip, stream, camera.clockSeconds(vx::platform::GetTickCount()),
                      [this, id, stream, cameraIndex](std::shared_ptr<const VideoLoop> loop) {
                          for (auto& [fd, conn] : m_connections) {
                              if (conn->id != id || conn->dead)
                                  continue;
                              if (!loop) {
                                  sendFrame(*conn, wire::FrameType::StreamEnd,
                                            wire::Encode(wire::StreamEnd{wire::StreamEnd::Unavailable}));
                                  conn->closeWhenFlushed = true;
                                  writeOut(*conn);
                                  return;
                              }
                              const bool headerOnly =
                                  m_cameras[static_cast<size_t>(cameraIndex)]->camera.state().faults.streamNoBlocks;
                              conn->stream = std::make_unique<StreamSender>(stream, loop, m_library.audio(), headerOnly,
                                                                            vx::platform::GetTickCount());
                              sendFrame(*conn, wire::FrameType::StreamHeader, conn->stream->header());
                              return;
                          }
                      });
}

// Wraps the payload as one wire frame and queues it, so the backlog limit and the delay fault
// apply to every frame sent.
void Simulator::sendFrame(Connection& c, wire::FrameType type, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> bytes;
    wire::AppendFrame(bytes, type, 0, payload);
    queueBytes(c, std::move(bytes));
}

// Backlog counts bytes in out and in delayed. Going past MaxConnectionBacklog marks the connection
// dead and drops the bytes. The delay fault applies only to camera sessions: their frames wait in
// delayed until now + delayMs; others go straight to out and are written at once.
void Simulator::queueBytes(Connection& c, std::vector<uint8_t> bytes)
{
    const uint32_t delay =
        c.kind == Connection::Kind::Camera ? m_cameras[static_cast<size_t>(c.camera)]->camera.state().faults.delayMs : 0;
    c.backlog += bytes.size();
    if (c.backlog > MaxConnectionBacklog) {
        c.dead = true;
        return;
    }
    if (delay > 0) {
        c.delayed.emplace_back(vx::platform::GetTickCount() + delay, std::move(bytes));
        return;
    }
    c.out.insert(c.out.end(), bytes.begin(), bytes.end());
    writeOut(c);
}

// Sends as much of out as the socket takes and lowers the backlog by each amount sent, clamped at
// zero. A hard send error marks the connection dead. EPOLLOUT stays registered only while bytes
// remain on a live connection.
void Simulator::writeOut(Connection& c)
{
    while (c.outOffset < c.out.size()) {
        const ssize_t n =
            ::send(c.fd.get(), c.out.data() + c.outOffset, c.out.size() - c.outOffset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                c.dead = true;
            break;
        }
        c.outOffset += static_cast<size_t>(n);
        c.backlog -= std::min(c.backlog, static_cast<size_t>(n));
    }
    if (c.outOffset == c.out.size()) {
        c.out.clear();
        c.outOffset = 0;
        if (c.closeWhenFlushed && c.delayed.empty())
            c.dead = true;
    }
    const bool wantWrite = !c.out.empty() && !c.dead;
    if (wantWrite != c.wantWrite) {
        c.wantWrite = wantWrite;
        m_loop.modify(c.fd.get(), EPOLLIN | (wantWrite ? EPOLLOUT : 0u));
    }
}

// Adds a live stream's block count to m_blocksSent so blocksSent keeps counting after the close,
// and releases any package reservation. It erases from m_connections, so it must not run while
// that map is being iterated.
void Simulator::closeConnection(int fd)
{
    m_loop.remove(fd);
    if (const auto found = m_connections.find(fd); found != m_connections.end()) {
        if (found->second->stream)
            m_blocksSent += found->second->stream->blocksSent();
        releasePackage(*found->second);
    }
    m_connections.erase(fd);
}

// Only cameras with a pending timer enter m_timedCameras, and each at most once; onTick removes a
// camera when its timers are done.
void Simulator::watchTimers(size_t index)
{
    if (m_cameraTimed[index] || !m_cameras[index]->camera.timerPending())
        return;
    m_cameraTimed[index] = true;
    m_timedCameras.push_back(index);
}

// The reboot ends all of the camera's sessions, and in direct mode it closes its listener, so new
// clients are refused until the reboot finishes and onTick binds it again. The ONVIF and RTSP
// servers are told the camera left.
void Simulator::rebootCamera(size_t index, uint32_t now)
{
    m_cameras[index]->camera.startReboot(now);
    watchTimers(index);
    // Mark rather than close: the caller may still hold one of these connections.
    for (auto& [fd, c] : m_connections)
        if (c->kind == Connection::Kind::Camera && c->camera == static_cast<int>(index))
            c->dead = true;
    if (m_options.direct && m_cameras[index]->listener.valid()) {
        m_loop.remove(m_cameras[index]->listener.get());
        m_cameras[index]->listener.reset();
    }
    if (m_onvif)
        m_onvif->cameraLeft(index);
    if (m_rtsp)
        m_rtsp->cameraLeft(index);
}

// Each tick: runs camera timers, queues due stream blocks, releases delayed frames, closes dead
// and timed-out connections, ticks the ONVIF and RTSP servers, and sends a paced share of the
// queued datagram answers.
void Simulator::onTick()
{
    std::lock_guard guard(m_lock);
    const uint32_t now = vx::platform::GetTickCount();
    // k is not advanced when a camera is removed: the last entry moves into slot k and is checked
    // next. For example [3, 5, 7] with 3 finished becomes [7, 5], and 7 is looked at next.
    for (size_t k = 0; k < m_timedCameras.size();) {
        const size_t i = m_timedCameras[k];
        VirtualCamera& camera = m_cameras[i]->camera;
        if (camera.selfRebootDue(now) || camera.upgradeRestartDue(now))
            rebootCamera(i, now);
        // When a reboot completes, the direct listener is bound again, ONVIF learns the camera is
        // back if it is online, and held Hellos get their answers.
        if (camera.finishRebootIfDue(now)) {
            if (m_options.direct)
                bindCameraListener(i);
            if (m_onvif && camera.online())
                m_onvif->cameraBack(i);
            answerHeldHellos();
        }
        if (camera.timerPending()) {
            ++k;
            continue;
        }
        m_cameraTimed[i] = false;
        m_timedCameras[k] = m_timedCameras.back();
        m_timedCameras.pop_back();
    }
    // Descriptors to close are gathered first, because closeConnection erases from the map this
    // loop walks.
    std::vector<int> doomed;
    std::vector<uint8_t> blocks;
    for (auto& [fd, c] : m_connections) {
        if (c->stream && !c->dead) {
            blocks.clear();
            // Blocks go through queueBytes, so the backlog limit and the delay fault apply to
            // stream data as to any frame.
            c->stream->appendDue(now, blocks);
            if (!blocks.empty())
                queueBytes(*c, blocks);
        }
        while (!c->dead && !c->delayed.empty() && due(now, c->delayed.front().first)) {
            c->out.insert(c->out.end(), c->delayed.front().second.begin(), c->delayed.front().second.end());
            c->delayed.pop_front();
            writeOut(*c);
        }
        // A logged-in session times out CameraIdleTimeoutMs after its last frame, and New
        // connections and camera connections still logging in time out LoginStageTimeoutMs after
        // they opened. Control connections never time out.
        const bool idle = c->kind == Connection::Kind::Camera && c->loggedIn
                              ? now - c->lastReceived > CameraIdleTimeoutMs
                              : c->kind != Connection::Kind::Control && now - c->opened > LoginStageTimeoutMs;
        if (c->dead || idle)
            doomed.push_back(fd);
    }
    for (int fd : doomed)
        closeConnection(fd);
    if (m_onvif)
        m_onvif->tick(now);
    if (m_rtsp)
        m_rtsp->tick(now);
    // At most answersPerTick queued datagrams leave per tick, oldest first, so a fleet's answers
    // to one probe are spread over several ticks.
    for (size_t i = 0; i < m_options.answersPerTick && !m_udpOut.empty(); ++i) {
        const PendingDatagram& d = m_udpOut.front();
        netsdk::SendDatagram(d.fd, d.ip, d.port, d.bytes);
        m_udpOut.pop_front();
    }
}

// ---- discovery -----------------------------------------------------------------------------

void Simulator::onDatagram(int fd)
{
    // Reads at most 256 datagrams per event. Undecodable datagrams and types other than Probe and
    // Modify are dropped silently.
    std::lock_guard guard(m_lock);
    // One byte over the maximum, so a datagram longer than MaxDatagramSize arrives longer than
    // that and is not cut down to a size that could look valid.
    uint8_t buffer[wire::MaxDatagramSize + 1];
    for (int i = 0; i < 256; ++i) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return;
        wire::DatagramHeader header;
        std::span<const uint8_t> payload;
        if (!wire::DecodeDatagramHeader({buffer, static_cast<size_t>(n)}, header, payload))
            continue;
        const uint32_t fromIp = ntohl(from.sin_addr.s_addr);
        const uint16_t fromPort = ntohs(from.sin_port);
        if (header.type == wire::DatagramType::Probe) {
            wire::Probe probe;
            if (wire::Decode(payload, probe))
                answerProbe(fd, fromIp, fromPort, header.transaction, probe.localAddress);
        } else if (header.type == wire::DatagramType::Modify) {
            wire::Modify modify;
            if (wire::Decode(payload, modify))
                answerModify(fd, fromIp, fromPort, header.transaction, modify);
        }
    }
}

// Queues one answer per online SDK camera the probe reaches, sent later from m_udp whatever socket
// the probe came in on. A localAddress of 0 matches every adapter. In direct mode, or with no
// adapters in the fleet, every such camera is reached. The function stops queueing once
// MaxQueuedAnswers answers are waiting.
void Simulator::answerProbe(int, uint32_t fromIp, uint16_t fromPort, uint32_t transaction, uint32_t localAddress)
{
    // Which adapters of the virtual PC the probe left from (lab mode); every camera in direct mode.
    std::vector<std::string> adapters;
    for (const auto& adapter : m_fleet.adapters)
        for (const auto& [ip, mask] : adapter.addresses) {
            uint32_t value = 0;
            if (localAddress == 0 || (vx::platform::ParseIpv4(ip, value) && value == localAddress))
                adapters.push_back(adapter.name);
        }
    // Passed to onAdapter with each adapter name; empty when the fleet has no adapters.
    const std::string first = m_fleet.adapters.empty() ? std::string() : m_fleet.adapters.front().name;
    for (const auto& host : m_cameras) {
        const VirtualCamera& camera = host->camera;
        if (!camera.online() || !camera.state().speaksSdk)
            continue;
        bool reached = m_options.direct || m_fleet.adapters.empty();
        for (const auto& name : adapters)
            reached = reached || camera.onAdapter(name, first);
        if (!reached)
            continue;
        if (m_udpOut.size() >= MaxQueuedAnswers)
            return;
        wire::ProbeAnswer answer;
        answer.localAddress = localAddress;
        answer.device = camera.describe();
        m_udpOut.push_back({m_udp.get(), fromIp, fromPort, wire::EncodeDatagram(transaction, answer)});
    }
}

// Answers ONVIF probes. A message id seen among the last RecentProbeIds is ignored, so a probe
// sent again does not double the answers; probes without an id are never deduplicated. Answers
// leave later, paced by onTick, from the socket the probe came in on.
void Simulator::onOnvifProbe(int fd)
{
    std::lock_guard guard(m_lock);
    char buffer[65536];
    for (int i = 0; i < 256; ++i) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return;
        Probe probe;
        if (!ParseProbe(std::string_view(buffer, static_cast<size_t>(n)), probe))
            continue;
        if (!probe.messageId.empty()) {
            if (std::find(m_recentProbeIds.begin(), m_recentProbeIds.end(), probe.messageId) != m_recentProbeIds.end())
                continue;
            m_recentProbeIds.push_back(probe.messageId);
            if (m_recentProbeIds.size() > RecentProbeIds)
                m_recentProbeIds.pop_front();
        }
        // One ProbeMatches message per camera: a fleet's answers would not fit one datagram, and
        // each camera answers for itself, paced like the SDK's search answers.
        for (size_t k = 0; k < m_cameras.size(); ++k) {
            const VirtualCamera& camera = m_cameras[k]->camera;
            if (!camera.online() || !camera.state().speaksOnvif)
                continue;
            const std::vector<std::string> scopes = CameraScopes(camera.state());
            if (!ProbeMatchesCamera(probe, scopes))
                continue;
            if (m_udpOut.size() >= MaxQueuedAnswers)
                return;
            const std::string message =
                ProbeMatchesMessage(probe.messageId, EndpointReference(camera.state().mac), scopes, m_onvif->deviceUrl(k));
            m_udpOut.push_back({fd, ntohl(from.sin_addr.s_addr), ntohs(from.sin_port),
                                std::vector<uint8_t>(message.begin(), message.end())});
        }
    }
}

// Only an online SDK camera whose serial and MAC both match is changed. It is answered at once
// rather than queued, and the first match ends the search; with no match nothing is sent.
void Simulator::answerModify(int, uint32_t fromIp, uint16_t fromPort, uint32_t transaction, const wire::Modify& request)
{
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        VirtualCamera& camera = m_cameras[i]->camera;
        if (!camera.online() || !camera.state().speaksSdk || camera.state().serial != request.serialNumber ||
            camera.state().mac != request.macAddress)
            continue;
        wire::ModifyAnswer answer;
        answer.serialNumber = request.serialNumber;
        answer.macAddress = request.macAddress;
        answer.status = camera.modify(request);
        // An applied change ends the camera's sessions, and in direct mode bindCameraListener
        // moves its listener to the new address or port.
        if (answer.status == wire::ModifyStatus::Applied) {
            // The camera restarts its network: sessions end, a direct-mode camera listens anew.
            for (auto& [fd, c] : m_connections)
                if (c->kind == Connection::Kind::Camera && c->camera == static_cast<int>(i))
                    c->dead = true;
            if (m_options.direct)
                bindCameraListener(i);
        }
        netsdk::SendDatagram(m_udp.get(), fromIp, fromPort, wire::EncodeDatagram(transaction, answer));
        return;
    }
}

// Does nothing when the listener already serves the camera's current address and port. Otherwise
// the old listener goes, and a new one is bound only for an online SDK camera with a loopback IPv4
// address; if binding fails, the camera is left without a listener.
void Simulator::bindCameraListener(size_t index)
{
    CameraHost& host = *m_cameras[index];
    const CameraSpec& state = host.camera.state();
    if (host.listener.valid() && host.boundIp == state.ip && host.boundPort == state.port)
        return;
    if (host.listener.valid()) {
        m_loop.remove(host.listener.get());
        host.listener.reset();
    }
    uint32_t ip = 0;
    if (!host.camera.online() || !state.speaksSdk || !vx::platform::ParseIpv4(state.ip, ip) ||
        !vx::platform::IsLoopbackAddress(ip))
        return; // unreachable from this machine, or without the SDK's face
    const int fd = netsdk::OpenTcpListener(ip, state.port, 256);
    if (fd < 0)
        return;
    host.listener.reset(fd);
    host.boundIp = state.ip;
    host.boundPort = state.port;
    const int cameraIndex = static_cast<int>(index);
    // Clients accepted here carry this camera's index, which restricts routeHello and
    // silentlyRebooting to it.
    m_loop.add(fd, EPOLLIN, [this, fd, cameraIndex](uint32_t) { onAccept(fd, cameraIndex); });
}

// Builds the lab-info text from the fleet spec: the local host address and each adapter's
// addresses, masks and gateways.
std::string Simulator::labInfoText() const
{
    wire::LabNetwork network;
    network.localHostAddress = m_fleet.localHost;
    for (const auto& a : m_fleet.adapters) {
        vx::platform::AdapterInfo info;
        info.name = a.name;
        info.description = a.description;
        for (const auto& [ip, mask] : a.addresses)
            info.addresses.push_back({ip, mask});
        info.gateways = a.gateways;
        network.adapters.push_back(std::move(info));
    }
    return wire::FormatLabInfo(network);
}

// ---- control -------------------------------------------------------------------------------

size_t Simulator::cameraCount() const { return m_cameras.size(); }

// Returns the first camera with this serial in fleet order, or -1 if there is none.
int Simulator::findCamera(const std::string& serial) const
{
    std::lock_guard guard(m_lock);
    for (size_t i = 0; i < m_cameras.size(); ++i)
        if (m_cameras[i]->camera.state().serial == serial)
            return static_cast<int>(i);
    return -1;
}

// False for an index past the fleet. The ONVIF addresses and the RTSP session count are filled in
// only when those servers exist.
bool Simulator::snapshot(size_t index, CameraSnapshot& out) const
{
    std::lock_guard guard(m_lock);
    if (index >= m_cameras.size())
        return false;
    out = m_cameras[index]->camera.snapshot(vx::platform::GetTickCount());
    if (m_onvif) {
        out.onvifAddress = m_onvif->serviceUrl(index);
        out.onvifStreamBase = m_onvif->streamBase(index);
    }
    if (m_rtsp) {
        out.rtspSessions = m_rtsp->playingCount(index);
    }
    return true;
}

// Changes the camera under the lock, without going through the loop, since only the camera's own
// state changes.
bool Simulator::setFaults(size_t index, const Faults& faults)
{
    std::lock_guard guard(m_lock);
    if (index >= m_cameras.size())
        return false;
    m_cameras[index]->camera.setFaults(faults);
    return true;
}

bool Simulator::setRebootMs(size_t index, uint32_t ms)
{
    std::lock_guard guard(m_lock);
    if (index >= m_cameras.size())
        return false;
    m_cameras[index]->camera.setRebootMs(ms);
    return true;
}

// Runs on the loop thread so that marking sessions and closing the listener happen in step with
// loop callbacks. Returns false for a bad index, and also when the loop cannot run the work within
// underLoop's wait.
bool Simulator::reboot(size_t index)
{
    return underLoop(m_loop, [this, index] {
        std::lock_guard guard(m_lock);
        if (index >= m_cameras.size())
            return false;
        rebootCamera(index, vx::platform::GetTickCount());
        return true;
    });
}

// Marks the camera's sessions dead; onTick closes them. The camera itself stays online.
bool Simulator::dropConnections(size_t index)
{
    return underLoop(m_loop, [this, index] {
        std::lock_guard guard(m_lock);
        if (index >= m_cameras.size())
            return false;
        for (auto& [fd, c] : m_connections)
            if (c->kind == Connection::Kind::Camera && c->camera == static_cast<int>(index))
                c->dead = true;
        // Its streams end with its sessions; the camera stays on the network and answers again.
        if (m_rtsp)
            m_rtsp->cameraLeft(index);
        return true;
    });
}

// Going online binds the direct listener again and tells ONVIF the camera is back, but only if it
// counts as online after the change. Going offline ends its ONVIF, RTSP and SDK sessions and
// closes its listener.
bool Simulator::setOnline(size_t index, bool online)
{
    return underLoop(m_loop, [this, index, online] {
        std::lock_guard guard(m_lock);
        if (index >= m_cameras.size())
            return false;
        CameraHost& host = *m_cameras[index];
        host.camera.setUnplugged(!online);
        if (online) {
            if (m_options.direct)
                bindCameraListener(index);
            if (m_onvif && host.camera.online())
                m_onvif->cameraBack(index);
            return true;
        }
        if (m_onvif)
            m_onvif->cameraLeft(index);
        if (m_rtsp)
            m_rtsp->cameraLeft(index);
        // Mark rather than close, as a reboot does: the loop may still hold one of them.
        for (auto& [fd, c] : m_connections)
            if (c->kind == Connection::Kind::Camera && c->camera == static_cast<int>(index))
                c->dead = true;
        if (host.listener.valid()) {
            m_loop.remove(host.listener.get());
            host.listener.reset();
        }
        return true;
    });
}

// The total of closed streams' blocks plus those of streams still open.
uint64_t Simulator::blocksSent() const
{
    std::lock_guard guard(m_lock);
    uint64_t sent = m_blocksSent;
    for (const auto& [fd, c] : m_connections)
        if (c->stream)
            sent += c->stream->blocksSent();
    return sent;
}

int Simulator::sessionCount(size_t index) const
{
    return cameraConnections(index, true);
}

int Simulator::connectionCount(size_t index) const
{
    return cameraConnections(index, false);
}

int Simulator::heldHelloCount() const
{
    std::lock_guard guard(m_lock);
    int count = 0;
    for (const auto& [fd, c] : m_connections)
        count += c->heldHello && !c->dead;
    return count;
}

// Counts the camera's connections that are not marked dead. With loggedInOnly it counts only
// sessions past login; otherwise connections still logging in count too.
int Simulator::cameraConnections(size_t index, bool loggedInOnly) const
{
    std::lock_guard guard(m_lock);
    int count = 0;
    for (const auto& [fd, c] : m_connections)
        count += c->kind == Connection::Kind::Camera && c->camera == static_cast<int>(index) &&
                 (c->loggedIn || !loggedInOnly) && !c->dead;
    return count;
}

// Copies the shutdown handler under m_lock, then runs the command with that copy and this
// simulator as its target.
std::string Simulator::control(const std::string& command)
{
    std::function<void()> shutdown;
    {
        std::lock_guard guard(m_lock);
        shutdown = m_shutdownHandler;
    }
    return RunControlCommand(*this, command, shutdown);
}

} // namespace vx::camsim

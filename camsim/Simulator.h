#pragma once
// The camera simulator: hosts a fleet of virtual cameras on one I/O loop thread and speaks the
// SDK's protocol (docs/protocol.md) for all of them: discovery, sessions, file uploads and
// firmware upgrades, live streams. Slow work (encoding video loops, checking packages) runs on
// one worker thread.
//   Lab mode: one TCP and UDP port on loopback; discovery probes name the adapter of the
//   virtual PC, sessions name the logical camera address in their Hello frame.
//   Direct mode: each camera listens on its own loopback address and port, and one shared
//   socket answers discovery broadcasts on the discovery port.
// The control interface (these methods, or text commands over the port, see ControlCommands.h)
// reads what the cameras received and changes their behaviour while they run.

#include "camsim/CameraWebServer.h"
#include "camsim/Fleet.h"
#include "camsim/OnvifHttpServer.h"
#include "camsim/RtspServer.h"
#include "camsim/StreamLibrary.h"
#include "camsim/VirtualCamera.h"
#include "camsim/Worker.h"
#include "sdk/netsdk/IoLoop.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/Messages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx::camsim {

constexpr uint64_t DefaultPackageRoomBytes = 4ull << 30;

struct SimulatorOptions {
    bool direct = false;
    uint32_t listenIp = 0x7F000001; // lab mode; must be a loopback address
    uint16_t listenPort = 0;        // 0: any free port
    uint16_t discoveryPort = 0;     // direct mode; 0: the default discovery port
    size_t answersPerTick = 64;     // discovery answers sent per loop tick, so a burst is paced
    // Firmware packages held at once (being received or checked), over all cameras; a package
    // announced beyond it is refused as too large.
    uint64_t packageRoomBytes = DefaultPackageRoomBytes;
    bool webPages = true;           // serve the cameras' web pages (CameraWebServer) on listenIp
};

constexpr size_t MaxConnections = 4096;
// Bytes waiting to be sent on one connection; a client that stops reading is dropped beyond it.
constexpr size_t MaxConnectionBacklog = 4u << 20;
// Discovery answers waiting to be sent; a flood of probes cannot queue more.
constexpr size_t MaxQueuedAnswers = 65536;
// Probe MessageIDs remembered to answer a repeated probe once.
constexpr size_t RecentProbeIds = 64;
constexpr uint32_t LoginStageTimeoutMs = 30000;

class Simulator final {
public:
    explicit Simulator(FleetSpec fleet, SimulatorOptions options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool start(std::string& error);
    void stop();
    uint16_t port() const { return m_port; }
    // "127.0.0.1:port", the value of VEXMUND_LAB for this simulator.
    std::string labAddress() const;
    // "127.0.0.1:port" of the UDP port that answers WS-Discovery probes for the ONVIF cameras.
    std::string onvifAddress() const;
    // "127.0.0.1:port" of the cameras' web pages (a camera's page: CameraPagePath of its
    // address); empty when they are not served.
    std::string webAddress() const;
    const FleetSpec& fleet() const { return m_fleet; }

    // Control interface. Camera indices follow the fleet order.
    size_t cameraCount() const;
    int findCamera(const std::string& serial) const;
    bool snapshot(size_t index, CameraSnapshot& out) const;
    bool setFaults(size_t index, const Faults& faults);
    bool setRebootMs(size_t index, uint32_t ms);
    bool reboot(size_t index);
    bool dropConnections(size_t index);
    // Takes the camera off the network (its sessions close) or brings it back.
    bool setOnline(size_t index, bool online);
    int sessionCount(size_t index) const;
    // Connections to the camera that have greeted it, logged in or still logging in: a client
    // counted here waits for the camera's answer (tests wait for this instead of sleeping).
    int connectionCount(size_t index) const;
    // Connections whose Hello waits unanswered for a camera rebooting with the silent-reboot
    // fault: each is a login attempt of the SDK in progress.
    int heldHelloCount() const;
    uint64_t blocksSent() const;

    // Runs one text command of the control channel and returns its answer.
    std::string control(const std::string& command);
    // Set by the daemon: called (on the loop thread) when a "shutdown" command arrives.
    void setShutdownHandler(std::function<void()> handler);

private:
    struct Connection;
    struct CameraHost;

    void onTick();
    int cameraConnections(size_t index, bool loggedInOnly) const;
    void onAccept(int listener, int cameraIndex);
    void onConnectionReady(int fd, uint32_t events);
    void onFrame(Connection& c, const netsdk::wire::Frame& frame);
    void onFirstFrame(Connection& c, const netsdk::wire::Frame& frame);
    void onCameraFrame(Connection& c, const netsdk::wire::Frame& frame);
    void onUploadFrame(Connection& c, const netsdk::wire::Frame& frame);
    void onUploadComplete(Connection& c);
    void onPackageChecked(uint64_t connectionId, size_t camera, UpgradeRecord record);
    void releasePackage(Connection& c);
    void onStreamOpen(Connection& c, const netsdk::wire::Frame& frame);
    void sendFrame(Connection& c, netsdk::wire::FrameType type, std::span<const uint8_t> payload);
    void queueBytes(Connection& c, std::vector<uint8_t> bytes);
    void writeOut(Connection& c);
    void closeConnection(int fd);
    void rebootCamera(size_t index, uint32_t now);
    // After anything that may start a camera's timer: the tick looks at that camera until its
    // timers have run.
    void watchTimers(size_t index);
    void onDatagram(int fd);
    void onOnvifProbe(int fd);
    bool startOnvif();
    void answerProbe(int fd, uint32_t fromIp, uint16_t fromPort, uint32_t transaction, uint32_t localAddress);
    void answerModify(int fd, uint32_t fromIp, uint16_t fromPort, uint32_t transaction,
                      const netsdk::wire::Modify& request);
    void bindCameraListener(size_t index);
    int routeHello(const netsdk::wire::Hello& hello, int listenerCamera) const;
    // Sends the Challenge of the camera the Hello names, or the Error when none is there.
    void answerHello(Connection& c, const netsdk::wire::Hello& hello);
    // Whether the Hello names a camera that is rebooting with the silent-reboot fault.
    bool silentlyRebooting(const netsdk::wire::Hello& hello, int listenerCamera) const;
    // A camera is back: the Hellos held for a camera no longer rebooting silently are answered.
    void answerHeldHellos();
    std::string labInfoText() const;
    std::vector<CameraPageState> pageStates() const;

    FleetSpec m_fleet;
    const SimulatorOptions m_options;
    netsdk::IoLoop m_loop;
    Worker m_worker;
    StreamLibrary m_library;
    uint16_t m_port = 0;
    uint64_t m_nextConnectionId = 1;
    uint64_t m_blocksSent = 0; // by streams that have ended
    uint64_t m_packageBytesHeld = 0;

    // Cameras and connections. The loop holds it while it works; recursive because control
    // commands arriving on the loop thread use the public control methods.
    mutable std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<CameraHost>> m_cameras;
    // Cameras whose timers the tick checks; the others have none, so an idle fleet of any size
    // costs the tick nothing.
    std::vector<size_t> m_timedCameras;
    std::vector<bool> m_cameraTimed;
    std::unordered_map<int, std::unique_ptr<Connection>> m_connections;
    netsdk::UniqueFd m_listener;
    netsdk::UniqueFd m_udp;
    netsdk::UniqueFd m_directDiscovery;
    struct PendingDatagram {
        int fd; // the socket it leaves from (the SDK's discovery port or the WS-Discovery port)
        uint32_t ip;
        uint16_t port;
        std::vector<uint8_t> bytes;
    };
    std::deque<PendingDatagram> m_udpOut;
    // The MessageIDs of the latest WS-Discovery probes: a repeated probe (SOAP-over-UDP sends
    // each twice) is answered once.
    std::deque<std::string> m_recentProbeIds;
    std::function<void()> m_shutdownHandler;
    bool m_started = false;
    // The ONVIF face: WS-Discovery on one UDP port, each ONVIF camera's device service on a
    // port of its own, all on the loop.
    netsdk::UniqueFd m_onvifUdp;
    uint16_t m_onvifPort = 0;
    std::unique_ptr<OnvifHttpServer> m_onvif;
    // The ONVIF cameras' RTSP streams, one port for the whole simulator, on the loop.
    std::unique_ptr<RtspServer> m_rtsp;
    // Last member: destroyed first, so its threads end before the cameras they read go.
    CameraWebServer m_web{[this] { return pageStates(); }};
};

} // namespace vx::camsim

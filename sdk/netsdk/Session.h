#pragma once
// One login session of the SDK: connection, challenge-response login, keep-alive, requests
// and replies, file transfers, and automatic reconnection. The connection side runs on the I/O
// loop thread; the API side (queueing a request, the auto-reconnect switch, reading the
// upgrade figures, waiting for the camera's first answer) may be called from any thread.
//
// Outcomes become status events: 4 when the first login succeeds, 2/5/31 when it fails
// (and the session is then dead), 6 when a logged-in session loses its connection, 7 when an
// automatic reconnection has logged in again, 14/15 when a file transfer ends.
//
// A stream session (role Stream) carries one live stream instead: it sends no status events,
// opens its stream after every login and hands the stream frames to its StreamReceiver.

#include "sdk/netsdk/EventDispatcher.h"
#include "sdk/netsdk/FileTransfer.h"
#include "sdk/netsdk/IoLoop.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/StreamReceiver.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/Messages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::netsdk {

// Nominal milliseconds (scaled by VEXMUND_TIME_SCALE).
constexpr uint32_t LoginTimeoutMs = 10000;
constexpr uint32_t KeepAliveIntervalMs = 5000;
constexpr uint32_t LinkLossMs = 30000;
constexpr uint32_t ReconnectIntervalMs = 2000;
// Requests queued but not yet written for one session.
constexpr size_t MaxPendingBytes = 8u << 20;
// Everything a session holds for sending: its requests (at most MaxPendingBytes move into the
// output at a time), the file transfer's chunks and the frames the session sends by itself
// (keep-alives, answers to the camera's keep-alives). A camera that keeps sending but does
// not read pushes the output past this and loses its session.
constexpr size_t MaxOutputBytes = MaxPendingBytes + (1u << 20);

// What the session needs from the SDK around it.
class SessionHost {
public:
    virtual ~SessionHost() = default;
    virtual IoLoop& loop() = 0;
    virtual void emit(SdkEvent event) = 0;
    // Where a TCP connection for this logical camera address really goes (lab or direct).
    virtual void connectDestination(uint32_t logicalIp, uint16_t port, uint32_t& ip, uint16_t& realPort) = 0;
};

class Session final : public std::enable_shared_from_this<Session> {
public:
    // Whether a camera answered the first connection (a valid Challenge) or not.
    enum class Reach { Unknown, Reachable, Unreachable };

    Session(int handle, uint32_t ip, uint16_t port, std::string user, std::string password);
    // A stream session: logs in like a session, then carries the receiver's stream.
    Session(int realHandle, uint32_t ip, uint16_t port, std::string user, std::string password,
            std::unique_ptr<StreamReceiver> stream);

    int handle() const { return m_handle; }
    uint16_t port() const { return m_port; }

    // Any thread.
    int queueRequest(const wire::Request& request);
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    bool loggedIn() const { return m_loggedIn; }
    // Waits until the first connection is decided, at most until the deadline; undecided by
    // then counts as unreachable (and stays so).
    Reach waitReach(std::chrono::steady_clock::time_point deadline);
    // Takes the session's one transfer slot; false when a transfer runs or the session is not
    // logged in. A firmware transfer resets the upgrade figures.
    bool reserveTransfer(wire::FileKind kind);
    void releaseTransfer() { m_transferBusy = false; }
    int upgradeState() const { return m_upgradeState; }
    int upgradeProgress() const { return m_upgradeProgress; }

    // Loop thread.
    void begin(SessionHost& host);
    void tick(SessionHost& host, uint32_t now);
    void flush(SessionHost& host);
    // Starts a transfer whose slot reserveTransfer() took.
    void startTransfer(SessionHost& host, std::shared_ptr<FileTransfer> transfer);
    // Closes without any further event (logout).
    void shutdown(SessionHost& host);

private:
    enum class Phase { Idle, Connecting, AwaitChallenge, AwaitLoginResult, LoggedIn, WaitReconnect, Dead };

    void onReady(SessionHost& host, uint32_t events);
    void readAvailable(SessionHost& host);
    void onFrame(SessionHost& host, const wire::Frame& frame);
    void send(SessionHost& host, wire::FrameType type, std::span<const uint8_t> payload);
    void writeOut(SessionHost& host);
    void closeSocket(SessionHost& host);
    void attemptFailed(SessionHost& host, int event);
    void connectionDropped(SessionHost& host);
    void emitStatus(SessionHost& host, int event);
    void decideReach(Reach reach);
    void onTransferFrame(SessionHost& host, const wire::Frame& frame);
    void settleTransfer(SessionHost& host);

    const int m_handle;
    const uint32_t m_ip;
    const uint16_t m_port;
    const std::string m_user;
    const std::string m_password;
    std::atomic<bool> m_autoReconnect{false};
    std::atomic<bool> m_loggedIn{false};
    const std::unique_ptr<StreamReceiver> m_stream; // stream sessions only

    std::mutex m_reachLock;
    std::condition_variable m_reachChanged;
    Reach m_reach = Reach::Unknown;

    std::atomic<bool> m_transferBusy{false};
    std::atomic<int> m_upgradeState{0};
    std::atomic<int> m_upgradeProgress{0};
    std::shared_ptr<FileTransfer> m_transfer; // loop thread
    uint32_t m_nextTransferId = 1;

    std::mutex m_pendingLock; // API threads append, the loop takes
    std::vector<uint8_t> m_pending;
    uint32_t m_nextSequence = 1;

    // Loop thread only.
    Phase m_phase = Phase::Idle;
    bool m_everLoggedIn = false;
    UniqueFd m_fd;
    wire::FrameReader m_reader;
    std::vector<uint8_t> m_out;
    size_t m_outOffset = 0;
    bool m_wantWrite = false;
    uint32_t m_phaseStart = 0;
    uint32_t m_lastReceived = 0;
    uint32_t m_lastSent = 0;
    uint32_t m_retryAt = 0;
    uint32_t m_keepAliveMs = KeepAliveIntervalMs;
    wire::Nonce m_clientNonce{};
};

} // namespace vx::netsdk

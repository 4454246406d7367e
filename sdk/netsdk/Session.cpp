/*
 * Drives one TCP connection to a camera through a phase machine. begin() connects, onReady() sends
 * Hello once the connect completes, and onFrame() answers the challenge with a login digest and,
 * on success, enters LoggedIn, where replies, keep-alives, file-transfer frames and stream frames
 * are handled. Socket work runs on the loop thread, while queueRequest, reserveTransfer and
 * waitReach are called from other threads and share m_pending, m_loggedIn, m_transferBusy and
 * m_reach through locks or atomics. Failures go through attemptFailed or connectionDropped, which
 * emit a status, end the session as Dead or set WaitReconnect for tick() to retry. Outgoing bytes
 * collect in m_out; writeOut sends them and watches write readiness only while bytes remain.
 */
#include "sdk/netsdk/Session.h"

#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>

namespace vx::netsdk {
namespace {

// Wrap-safe deadline test; e.g. now = 3 and when = 0xFFFFFFFE differ by 5, so the deadline counts
// as reached.
bool reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

// Bytes read per readiness event, so that one busy peer cannot starve the others.
constexpr size_t ReadBudget = 256 * 1024;
// Output capacity an idle session keeps (requests and keep-alives are far smaller).
constexpr size_t IdleOutputCapacity = 64 * 1024;

} // namespace

Session::Session(int handle, uint32_t ip, uint16_t port, std::string user, std::string password)
    : m_handle(handle), m_ip(ip), m_port(port), m_user(std::move(user)), m_password(std::move(password))
{
}

// Streams start with reconnection on, so a dropped stream is retried without the caller asking.
Session::Session(int realHandle, uint32_t ip, uint16_t port, std::string user, std::string password,
                 std::unique_ptr<StreamReceiver> stream)
    : m_handle(realHandle), m_ip(ip), m_port(port), m_user(std::move(user)), m_password(std::move(password)),
      m_autoReconnect(true), m_stream(std::move(stream))
{
}

Session::Reach Session::waitReach(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_reachLock);
    m_reachChanged.wait_until(lock, deadline, [this] { return m_reach != Reach::Unknown; });
    // A deadline with no answer settles the reach as Unreachable, so a challenge arriving later no
    // longer changes what login() returned.
    if (m_reach == Reach::Unknown)
        m_reach = Reach::Unreachable;
    return m_reach;
}

void Session::decideReach(Reach reach)
{
    {
        std::lock_guard guard(m_reachLock);
        // The first decision wins; later calls, from shutdown for example, leave it as it is.
        if (m_reach != Reach::Unknown)
            return;
        m_reach = reach;
    }
    m_reachChanged.notify_all();
}

bool Session::reserveTransfer(wire::FileKind kind)
{
    bool idle = false;
    // The exchange succeeds only from false, so of two concurrent reservations only one gets the
    // transfer.
    if (!m_loggedIn || !m_transferBusy.compare_exchange_strong(idle, true))
        return false;
    if (kind == wire::FileKind::Firmware) {
        // A firmware transfer resets the upgrade state and progress that upgradeState() and
        // upgradeProgress() report.
        m_upgradeState = IP_NET_DVR_UPGRADE_OK;
        m_upgradeProgress = 0;
    }
    return true;
}

void Session::startTransfer(SessionHost& host, std::shared_ptr<FileTransfer> transfer)
{
    m_transfer = std::move(transfer);
    // The connection may have dropped between the reservation and this loop task; failing and
    // settling frees the busy flag and reports FILE_FAILED.
    if (m_phase != Phase::LoggedIn || !m_fd.valid()) {
        m_transfer->fail();
        settleTransfer(host);
        return;
    }
    send(host, wire::FrameType::FileBegin, m_transfer->begin(m_nextTransferId++, vx::platform::GetTickCount()));
}

void Session::onTransferFrame(SessionHost& host, const wire::Frame& frame)
{
    if (!m_transfer) {
        // A late frame of a transfer that has already ended here; it still has to be well formed.
        wire::FileAnswer answer;
        wire::FileProgress progress;
        wire::FileResult result;
        const bool wellFormed = (frame.type == wire::FrameType::FileAnswer && wire::Decode(frame.payload, answer)) ||
                                (frame.type == wire::FrameType::FileProgress && wire::Decode(frame.payload, progress)) ||
                                (frame.type == wire::FrameType::FileResult && wire::Decode(frame.payload, result));
        // A malformed frame ends the connection even when no transfer is running.
        if (!wellFormed)
            connectionDropped(host);
        return;
    }
    if (!m_transfer->onFrame(frame, vx::platform::GetTickCount())) {
        connectionDropped(host);
        return;
    }
    settleTransfer(host);
    // The transfer may now accept more data, so writeOut lets it append further chunks.
    if (m_transfer)
        writeOut(host);
}

void Session::settleTransfer(SessionHost& host)
{
    if (!m_transfer)
        return;
    const bool firmware = m_transfer->kind() == wire::FileKind::Firmware;
    // size() > 0 prevents a division by zero; e.g. 512 of 2048 confirmed bytes gives progress 25.
    if (firmware && m_transfer->size() > 0) {
        const uint64_t confirmed = m_transfer->confirmed();
        m_upgradeProgress = static_cast<int>(confirmed * 100 / m_transfer->size());
    }
    const FileTransfer::Outcome outcome = m_transfer->outcome();
    if (outcome == FileTransfer::Outcome::Running)
        return;
    // The transfer is dropped before the event, so a new reservation can follow right away.
    m_transfer.reset();
    if (firmware && outcome == FileTransfer::Outcome::Failed)
        m_upgradeState = IP_NET_DVR_UPGRADE_TRANSFER_FAILED;
    else if (firmware && outcome == FileTransfer::Outcome::NotTaken)
        m_upgradeState = IP_NET_DVR_UPGRADE_NOT_TAKEN;
    m_transferBusy = false;
    emitStatus(host, outcome == FileTransfer::Outcome::Stored ? IP_NET_DVR_EVENT_FILE_DONE : IP_NET_DVR_EVENT_FILE_FAILED);
}

int Session::queueRequest(const wire::Request& request)
{
    // Encoding happens outside the lock; only the checks and the append hold m_pendingLock.
    const std::vector<uint8_t> payload = wire::Encode(request);
    std::lock_guard guard(m_pendingLock);
    if (!m_loggedIn)
        return IP_NET_DVR_ERR_NOT_CONNECTED;
    // The bound counts the frame header too, so m_pending never exceeds MaxPendingBytes.
    if (m_pending.size() + payload.size() + wire::FrameHeaderSize > MaxPendingBytes)
        return IP_NET_DVR_ERR_BUSY;
    // Sequence numbers are assigned in queue order under the lock.
    wire::AppendFrame(m_pending, wire::FrameType::Request, m_nextSequence++, payload);
    return 0;
}

void Session::begin(SessionHost& host)
{
    // begin() also serves reconnections, so it first clears the old socket, the reader and any
    // unsent output.
    closeSocket(host);
    m_reader = wire::FrameReader();
    m_out.clear();
    m_outOffset = 0;
    m_phase = Phase::Connecting;
    m_phaseStart = vx::platform::GetTickCount();
    uint32_t ip = 0;
    uint16_t port = 0;
    host.connectDestination(m_ip, m_port, ip, port);
    bool guardRefused = false;
    m_fd.reset(StartTcpConnect(ip, port, guardRefused));
    if (!m_fd.valid()) {
        attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_UNREACHABLE);
        return;
    }
    // The callback holds only a weak reference, so once the session is released, readiness events
    // for it do nothing.
    std::weak_ptr<Session> weak = weak_from_this();
    SessionHost* h = &host;
    // Write readiness is watched while connecting because the completion of a non-blocking connect
    // is reported as writable.
    m_wantWrite = true;
    host.loop().add(m_fd.get(), EPOLLIN | EPOLLOUT, [weak, h](uint32_t events) {
        if (auto self = weak.lock())
            self->onReady(*h, events);
    });
}

void Session::onReady(SessionHost& host, uint32_t events)
{
    if (!m_fd.valid())
        return;
    if (m_phase == Phase::Connecting) {
        // Only writable, error or hang-up mark the end of the connect; other events are ignored
        // until then.
        if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) == 0)
            return;
        if (ConnectResult(m_fd.get()) != 0) {
            attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_UNREACHABLE);
            return;
        }
        m_phase = Phase::AwaitChallenge;
        m_lastReceived = vx::platform::GetTickCount();
        wire::Hello hello;
        hello.targetAddress = m_ip;
        hello.targetPort = m_port;
        // Write readiness is still watched at this point, so send only queues the Hello, and
        // flush() writes it on the next writable event.
        send(host, wire::FrameType::Hello, wire::Encode(hello));
        return;
    }
    if (events & EPOLLIN)
        readAvailable(host);
    else if (events & (EPOLLERR | EPOLLHUP))
        connectionDropped(host);
    // Reading may have closed the socket, so flush runs only if it is still open.
    if (m_fd.valid() && (events & EPOLLOUT))
        flush(host);
}

void Session::readAvailable(SessionHost& host)
{
    uint8_t buffer[64 * 1024];
    size_t budget = ReadBudget;
    while (m_fd.valid() && budget > 0) {
        // The read never exceeds the frame reader's room or the remaining budget, so append()
        // always fits.
        const size_t want = std::min({sizeof buffer, m_reader.room(), budget});
        const ssize_t n = recv(m_fd.get(), buffer, want, MSG_DONTWAIT);
        // Zero bytes means the camera closed the connection.
        if (n == 0) {
            connectionDropped(host);
            return;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            connectionDropped(host);
            return;
        }
        budget -= static_cast<size_t>(n);
        m_reader.append(buffer, static_cast<size_t>(n));
        wire::Frame frame;
        // Stops when a frame handler has closed the socket, so no frame is handled after a drop.
        while (m_fd.valid()) {
            const auto result = m_reader.next(frame);
            if (result == wire::FrameReader::Result::NeedMore)
                break;
            if (result == wire::FrameReader::Result::Bad) {
                connectionDropped(host);
                return;
            }
            m_lastReceived = vx::platform::GetTickCount();
            onFrame(host, frame);
        }
    }
}

void Session::onFrame(SessionHost& host, const wire::Frame& frame)
{
    switch (m_phase) {
    case Phase::AwaitChallenge: {
        wire::Challenge challenge;
        if (frame.type != wire::FrameType::Challenge || !wire::Decode(frame.payload, challenge)) {
            attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_UNREACHABLE);
            return;
        }
        // The first valid challenge proves a camera answered and releases the login() wait with
        // success.
        decideReach(Reach::Reachable);
        m_clientNonce = wire::RandomNonce();
        wire::LoginRequest request;
        request.userName = m_user;
        request.clientNonce = m_clientNonce;
        request.digest = wire::LoginDigest(challenge.nonce, m_clientNonce, m_user, m_password);
        m_phase = Phase::AwaitLoginResult;
        send(host, wire::FrameType::LoginRequest, wire::Encode(request));
        return;
    }
    case Phase::AwaitLoginResult: {
        wire::LoginResult result;
        if (frame.type != wire::FrameType::LoginResult || !wire::Decode(frame.payload, result)) {
            attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_UNREACHABLE);
            return;
        }
        if (result.status == wire::LoginStatus::BadCredentials) {
            attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD);
            return;
        }
        if (result.status == wire::LoginStatus::Denied) {
            attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_DENIED);
            return;
        }
        m_keepAliveMs = KeepAliveIntervalMs;
        // A third of the camera's idle timeout is used when it is shorter than the default; e.g.
        // 9000 ms gives a keep-alive every 3000 ms. Values below 3 are ignored, so the interval
        // cannot become 0.
        if (result.idleTimeoutMs >= 3 && result.idleTimeoutMs / 3 < m_keepAliveMs)
            m_keepAliveMs = result.idleTimeoutMs / 3;
        m_phase = Phase::LoggedIn;
        {
            std::lock_guard guard(m_pendingLock);
            // From here queueRequest accepts requests.
            m_loggedIn = true;
        }
        // The first login reports LOGIN_OK; each later one, after a reconnect, reports
        // SESSION_RESTORED.
        const bool first = !m_everLoggedIn;
        m_everLoggedIn = true;
        if (m_stream) {
            // Each login, including after a reconnect, restarts the receiver and asks for the
            // stream again.
            m_stream->restart();
            send(host, wire::FrameType::StreamOpen, m_stream->openPayload());
        }
        emitStatus(host, first ? IP_NET_DVR_EVENT_LOGIN_OK : IP_NET_DVR_EVENT_SESSION_RESTORED);
        return;
    }
    case Phase::LoggedIn:
        switch (frame.type) {
        case wire::FrameType::Reply: {
            wire::Reply reply;
            if (!wire::Decode(frame.payload, reply)) {
                connectionDropped(host);
                return;
            }
            // The reply code is masked to its low 24 bits; an upgrade reply with the refusal bit
            // set marks the upgrade as refused before the reply is passed on.
            if ((reply.replyCode & 0x00FFFFFFu) == IP_NET_DVR_UPGRADE_REPLY &&
                (reply.replyCode & wire::RefusalBit))
                m_upgradeState = IP_NET_DVR_UPGRADE_REFUSED;
            host.emit({SdkEvent::Kind::Reply, m_handle, static_cast<int>(reply.replyCode), std::move(reply.text), {}});
            return;
        }
        case wire::FrameType::KeepAlive:
            send(host, wire::FrameType::KeepAliveAck, {});
            return;
        case wire::FrameType::KeepAliveAck:
            return;
        case wire::FrameType::FileAnswer:
        case wire::FrameType::FileProgress:
        case wire::FrameType::FileResult:
            // A stream session runs no file transfers, so these frames end its connection.
            if (m_stream)
                connectionDropped(host);
            else
                onTransferFrame(host, frame);
            return;
        case wire::FrameType::StreamHeader:
        case wire::FrameType::StreamBlock:
        case wire::FrameType::StreamEnd: {
            // A stream frame on a session without a receiver counts as broken.
            const auto verdict = m_stream ? m_stream->onFrame(frame) : StreamReceiver::Verdict::Broken;
            if (verdict == StreamReceiver::Verdict::Ended) {
                // The camera has no such stream: asking again will not change that.
                m_autoReconnect = false;
                connectionDropped(host);
            } else if (verdict == StreamReceiver::Verdict::Broken) {
                connectionDropped(host);
            }
            return;
        }
        default: // Bye, Error or anything out of place ends the connection
            connectionDropped(host);
            return;
        }
    default:
        connectionDropped(host);
        return;
    }
}

void Session::send(SessionHost& host, wire::FrameType type, std::span<const uint8_t> payload)
{
    // Frames sent by the session itself carry sequence 0; only queued requests are numbered.
    wire::AppendFrame(m_out, type, 0, payload);
    // While the socket is full its write readiness is watched and flush() writes; trying here
    // as well would cost a failing system call per frame of a peer that floods and never reads.
    if (!m_wantWrite)
        writeOut(host);
    // Unsent output beyond MaxOutputBytes means the peer is not reading, so the connection is
    // dropped.
    if (m_fd.valid() && m_out.size() - m_outOffset > MaxOutputBytes)
        connectionDropped(host);
}

void Session::flush(SessionHost& host)
{
    // A second round only when the requests did not fit beside unsent bytes that have now gone.
    for (int round = 0; round < 2; ++round) {
        {
            std::lock_guard guard(m_pendingLock);
            const size_t unsent = m_out.size() - m_outOffset;
            // Requests queued for a connection that is not logged in are discarded.
            if (m_phase != Phase::LoggedIn || !m_fd.valid()) {
                m_pending.clear();
            } else if (!m_pending.empty() && (unsent == 0 || unsent + m_pending.size() <= MaxPendingBytes)) {
                // A camera that stops reading holds back at most this much here; the rest waits
                // in m_pending, whose bound makes further requests fail with ERR_BUSY.
                m_out.insert(m_out.end(), m_pending.begin(), m_pending.end());
                m_pending.clear();
            }
        }
        writeOut(host);
        std::lock_guard guard(m_pendingLock);
        // Another round is useful only if requests remain and the socket took everything just
        // written.
        if (m_pending.empty() || !m_fd.valid() || m_wantWrite)
            return;
    }
}

void Session::writeOut(SessionHost& host)
{
    // While connecting, the output stays queued until the connect completes.
    if (!m_fd.valid() || m_phase == Phase::Connecting)
        return;
    while (true) {
        if (m_transfer) {
            // The transfer is told how much is still unsent, which it can use to decide how much
            // to append.
            m_transfer->fill(m_out, m_out.size() - m_outOffset);
            if (m_transfer->outcome() != FileTransfer::Outcome::Running) {
                settleTransfer(host); // the file could not be read any more
                if (!m_fd.valid())
                    return;
            }
        }
        if (m_outOffset == m_out.size())
            break;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the error is handled below
        // instead.
        const ssize_t n = ::send(m_fd.get(), m_out.data() + m_outOffset, m_out.size() - m_outOffset,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            connectionDropped(host);
            return;
        }
        m_outOffset += static_cast<size_t>(n);
        m_lastSent = vx::platform::GetTickCount();
        if (m_outOffset == m_out.size()) {
            m_out.clear();
            m_outOffset = 0;
            if (!m_transfer && m_out.capacity() > IdleOutputCapacity)
                m_out.shrink_to_fit(); // a finished transfer does not keep its buffer
        } else if (m_outOffset >= TransferLowWater) {
            // Keep the buffer from growing while chunks are appended behind what is being sent.
            m_out.erase(m_out.begin(), m_out.begin() + static_cast<long>(m_outOffset));
            m_outOffset = 0;
        }
    }
    const bool wantWrite = !m_out.empty();
    // The epoll registration changes only when the need for write readiness changes, not on every
    // call.
    if (wantWrite != m_wantWrite) {
        m_wantWrite = wantWrite;
        host.loop().modify(m_fd.get(), EPOLLIN | (wantWrite ? EPOLLOUT : 0u));
    }
}

void Session::tick(SessionHost& host, uint32_t now)
{
    switch (m_phase) {
    case Phase::Connecting:
    case Phase::AwaitChallenge:
    case Phase::AwaitLoginResult:
        // The unsigned difference gives the elapsed time correctly across tick wrap.
        if (now - m_phaseStart > LoginTimeoutMs)
            attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_UNREACHABLE);
        return;
    case Phase::LoggedIn:
        if (m_transfer) {
            m_transfer->tick(now);
            settleTransfer(host);
        }
        // Nothing received within LinkLossMs, keep-alive answers included, counts as a lost link.
        if (now - m_lastReceived > LinkLossMs) {
            connectionDropped(host);
        } else if (now - m_lastSent >= m_keepAliveMs) {
            m_lastSent = now;
            send(host, wire::FrameType::KeepAlive, {});
        }
        return;
    case Phase::WaitReconnect:
        // A session told not to reconnect while it waits becomes Dead on the next tick.
        if (!m_autoReconnect)
            m_phase = Phase::Dead;
        else if (reached(now, m_retryAt))
            begin(host);
        return;
    default:
        return;
    }
}

void Session::closeSocket(SessionHost& host)
{
    if (m_fd.valid()) {
        host.loop().remove(m_fd.get());
        m_fd.reset();
    }
    m_out.clear();
    m_outOffset = 0;
    m_wantWrite = false;
}

void Session::attemptFailed(SessionHost& host, int event)
{
    closeSocket(host);
    // A session that never logged in is not retried.
    if (!m_everLoggedIn) {
        m_phase = Phase::Dead;
        bool undecided = false;
        {
            std::lock_guard guard(m_reachLock);
            undecided = m_reach == Reach::Unknown;
        }
        // No camera answered: the login call itself reports the failure, with no event.
        if (undecided)
            decideReach(Reach::Unreachable);
        else
            emitStatus(host, event);
        return;
    }
    // A reconnection attempt: a changed password will not change back by itself.
    if (event == IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD || !m_autoReconnect) {
        m_phase = Phase::Dead;
        if (event == IP_NET_DVR_EVENT_LOGIN_BAD_PASSWORD)
            emitStatus(host, event);
        return;
    }
    // Any other failure of a reconnection attempt is retried after ReconnectIntervalMs without a
    // new event.
    m_phase = Phase::WaitReconnect;
    m_retryAt = vx::platform::GetTickCount() + ReconnectIntervalMs;
}

void Session::connectionDropped(SessionHost& host)
{
    // A drop before login counts as a failed attempt, not as a lost session.
    if (m_phase != Phase::LoggedIn) {
        attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_UNREACHABLE);
        return;
    }
    closeSocket(host);
    {
        std::lock_guard guard(m_pendingLock);
        m_loggedIn = false;
        m_pending.clear();
    }
    if (m_transfer) {
        m_transfer->fail();
        settleTransfer(host);
    }
    // SESSION_LOST is emitted before the phase changes, whether or not a reconnection follows.
    emitStatus(host, IP_NET_DVR_EVENT_SESSION_LOST);
    if (m_autoReconnect) {
        m_phase = Phase::WaitReconnect;
        m_retryAt = vx::platform::GetTickCount() + ReconnectIntervalMs;
    } else {
        m_phase = Phase::Dead;
    }
}

void Session::shutdown(SessionHost& host)
{
    // The Bye goes out at once only if output is not backed up; closeSocket then discards anything
    // still unsent.
    if (m_phase == Phase::LoggedIn && m_fd.valid())
        send(host, wire::FrameType::Bye, {});
    closeSocket(host);
    {
        std::lock_guard guard(m_pendingLock);
        m_loggedIn = false;
        m_pending.clear();
    }
    m_transfer.reset();
    m_transferBusy = false;
    m_phase = Phase::Dead;
    // Releases any login() call still waiting, with Unreachable, unless reach was already decided.
    decideReach(Reach::Unreachable);
}

void Session::emitStatus(SessionHost& host, int event)
{
    if (m_stream)
        return; // a stream reports through its data callback only
    host.emit({SdkEvent::Kind::Status, m_handle, event, {}, {}});
}

} // namespace vx::netsdk

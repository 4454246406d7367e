#include "sdk/netsdk/Session.h"

#include "platform/Clock.h"
#include "sdk/netsdk/NetSdk.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>

namespace vx::netsdk {
namespace {

bool reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

// Bytes read per readiness event, so that one busy peer cannot starve the others.
constexpr size_t ReadBudget = 256 * 1024;

} // namespace

Session::Session(int handle, uint32_t ip, uint16_t port, std::string user, std::string password)
    : m_handle(handle), m_ip(ip), m_port(port), m_user(std::move(user)), m_password(std::move(password))
{
}

int Session::queueRequest(const wire::Request& request)
{
    const std::vector<uint8_t> payload = wire::Encode(request);
    std::lock_guard guard(m_pendingLock);
    if (!m_loggedIn)
        return IP_NET_DVR_ERR_NOT_CONNECTED;
    if (m_pending.size() + payload.size() + wire::FrameHeaderSize > MaxPendingBytes)
        return IP_NET_DVR_ERR_BUSY;
    wire::AppendFrame(m_pending, wire::FrameType::Request, m_nextSequence++, payload);
    return 0;
}

void Session::begin(SessionHost& host)
{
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
    std::weak_ptr<Session> weak = weak_from_this();
    SessionHost* h = &host;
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
        send(host, wire::FrameType::Hello, wire::Encode(hello));
        return;
    }
    if (events & EPOLLIN)
        readAvailable(host);
    else if (events & (EPOLLERR | EPOLLHUP))
        connectionDropped(host);
    if (m_fd.valid() && (events & EPOLLOUT))
        flush(host);
}

void Session::readAvailable(SessionHost& host)
{
    uint8_t buffer[64 * 1024];
    size_t budget = ReadBudget;
    while (m_fd.valid() && budget > 0) {
        const size_t want = std::min({sizeof buffer, m_reader.room(), budget});
        const ssize_t n = recv(m_fd.get(), buffer, want, MSG_DONTWAIT);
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
        if (result.idleTimeoutMs >= 3 && result.idleTimeoutMs / 3 < m_keepAliveMs)
            m_keepAliveMs = result.idleTimeoutMs / 3;
        m_phase = Phase::LoggedIn;
        {
            std::lock_guard guard(m_pendingLock);
            m_loggedIn = true;
        }
        const bool first = !m_everLoggedIn;
        m_everLoggedIn = true;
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
            host.emit({SdkEvent::Kind::Reply, m_handle, static_cast<int>(reply.replyCode), std::move(reply.text)});
            return;
        }
        case wire::FrameType::KeepAlive:
            send(host, wire::FrameType::KeepAliveAck, {});
            return;
        case wire::FrameType::KeepAliveAck:
            return;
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
    wire::AppendFrame(m_out, type, 0, payload);
    writeOut(host);
}

void Session::flush(SessionHost& host)
{
    {
        std::lock_guard guard(m_pendingLock);
        if (m_phase != Phase::LoggedIn || !m_fd.valid()) {
            m_pending.clear();
        } else if (!m_pending.empty() && m_out.size() - m_outOffset < MaxPendingBytes) {
            // A camera that stops reading holds back at most this much here; the rest waits
            // in m_pending, whose bound makes further requests fail with ERR_BUSY.
            m_out.insert(m_out.end(), m_pending.begin(), m_pending.end());
            m_pending.clear();
        }
    }
    writeOut(host);
}

void Session::writeOut(SessionHost& host)
{
    if (!m_fd.valid() || m_phase == Phase::Connecting)
        return;
    while (m_outOffset < m_out.size()) {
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
    }
    if (m_outOffset == m_out.size()) {
        m_out.clear();
        m_outOffset = 0;
    }
    const bool wantWrite = !m_out.empty();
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
        if (now - m_phaseStart > LoginTimeoutMs)
            attemptFailed(host, IP_NET_DVR_EVENT_LOGIN_UNREACHABLE);
        return;
    case Phase::LoggedIn:
        if (now - m_lastReceived > LinkLossMs) {
            connectionDropped(host);
        } else if (now - m_lastSent >= m_keepAliveMs) {
            m_lastSent = now;
            send(host, wire::FrameType::KeepAlive, {});
        }
        return;
    case Phase::WaitReconnect:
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
    if (!m_everLoggedIn) {
        m_phase = Phase::Dead;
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
    m_phase = Phase::WaitReconnect;
    m_retryAt = vx::platform::GetTickCount() + ReconnectIntervalMs;
}

void Session::connectionDropped(SessionHost& host)
{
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
    if (m_phase == Phase::LoggedIn && m_fd.valid())
        send(host, wire::FrameType::Bye, {});
    closeSocket(host);
    {
        std::lock_guard guard(m_pendingLock);
        m_loggedIn = false;
        m_pending.clear();
    }
    m_phase = Phase::Dead;
}

void Session::emitStatus(SessionHost& host, int event)
{
    host.emit({SdkEvent::Kind::Status, m_handle, event, {}});
}

} // namespace vx::netsdk

/*
 * Wraps the POSIX socket calls the SDK uses. IPv4 addresses arrive in host byte order and pass
 * through MakeSocketAddress. Every socket is created non-blocking and close-on-exec.
 * StartTcpConnect, and through it ConnectWithTimeout, and SendDatagram ask NetGuardAllows before
 * reaching a destination. Each function holds a new descriptor in a UniqueFd while configuring it,
 * so any early return closes it, and only success hands it to the caller through release().
 */
#include "sdk/netsdk/Socket.h"

#include "platform/NetGuard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace vx::netsdk {

UniqueFd::~UniqueFd() { reset(); }
UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
// A self-move leaves the descriptor untouched; otherwise the held descriptor is closed and the
// other's is taken over, leaving the other at -1.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}
void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}
int UniqueFd::release() { return std::exchange(m_fd, -1); }

sockaddr_in MakeSocketAddress(uint32_t ip, uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    return address;
}

bool SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int StartTcpConnect(uint32_t ip, uint16_t port, bool& guardRefused)
{
    // The flag is set before any socket exists so the caller can tell a guard refusal from a
    // socket-layer failure, since both return -1.
    guardRefused = !vx::platform::NetGuardAllows(ip);
    if (guardRefused)
        return -1;
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return -1;
    const int one = 1;
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in address = MakeSocketAddress(ip, port);
    // EINPROGRESS is the normal answer of a non-blocking connect; the outcome comes later, when
    // the socket turns writable and ConnectResult reads it.
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
        return -1;
    return fd.release();
}

int ConnectResult(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    // If getsockopt itself fails, its non-zero errno is returned, so the connect still counts as
    // failed.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

int ConnectWithTimeout(uint32_t ip, uint16_t port, int timeoutMs)
{
    bool refused = false;
    UniqueFd fd(StartTcpConnect(ip, port, refused));
    if (!fd.valid())
        return -1;
    pollfd p{fd.get(), POLLOUT, 0};
    // poll returns 0 on timeout and 1 once the socket is writable or in error, so readiness alone
    // is not success until SO_ERROR reads 0.
    if (poll(&p, 1, timeoutMs) != 1 || ConnectResult(fd.get()) != 0)
        return -1;
    return fd.release();
}

int OpenUdpSocket(uint32_t bindIp, uint16_t bindPort, bool broadcast, bool reuseAddress)
{
    UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return -1;
    const int one = 1;
    if (broadcast)
        setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (reuseAddress) {
        setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Together these let several sockets bind the same UDP port.
        setsockopt(fd.get(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    }
    // A thousand answers to one probe arrive in a burst.
    const int receiveBuffer = 4 << 20;
    // Asks for 4 MiB (4 << 20); the kernel may grant less, and the result is not checked.
    setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in address = MakeSocketAddress(bindIp, bindPort);
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd.release();
}

bool LocalAddressOf(int fd, uint32_t& ip, uint16_t& port)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    // After a bind to port 0, this reports the port the system chose, converted back to host
    // order.
    ip = ntohl(address.sin_addr.s_addr);
    port = ntohs(address.sin_port);
    return true;
}

bool SendDatagram(int fd, uint32_t ip, uint16_t port, std::span<const uint8_t> data)
{
    if (!vx::platform::NetGuardAllows(ip))
        return false;
    const sockaddr_in address = MakeSocketAddress(ip, port);
    // True only when the whole datagram went out in one call.
    return sendto(fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == static_cast<ssize_t>(data.size());
}

int OpenTcpListener(uint32_t ip, uint16_t port, int backlog)
{
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return -1;
    const int one = 1;
    // Lets the listener bind again while connections of an earlier listener linger in TIME_WAIT.
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in address = MakeSocketAddress(ip, port);
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd.get(), backlog) != 0)
        return -1;
    return fd.release();
}

} // namespace vx::netsdk

#pragma once
// Small socket helpers shared by the SDK and the simulator. Every connect and every datagram
// goes through them, and they ask the loopback guard first: a refused destination fails like
// an unreachable one. Addresses are IPv4 in host byte order.

#include <cstddef>
#include <cstdint>
#include <span>

struct sockaddr_in;

namespace vx::netsdk {

// Owns a file descriptor; closes it once.
class UniqueFd final {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept;
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1);
    int release();

private:
    int m_fd = -1;
};

sockaddr_in MakeSocketAddress(uint32_t ip, uint16_t port);
bool SetNonBlocking(int fd);

// Starts a non-blocking connect. -1 when refused by the guard or the socket layer.
int StartTcpConnect(uint32_t ip, uint16_t port, bool& guardRefused);
// Error of a finished non-blocking connect (0 = connected).
int ConnectResult(int fd);
// Blocking connect with a wall-clock timeout in milliseconds; -1 on failure or guard refusal.
int ConnectWithTimeout(uint32_t ip, uint16_t port, int timeoutMs);

// UDP socket bound to ip:port (0 = any), non-blocking.
int OpenUdpSocket(uint32_t bindIp, uint16_t bindPort, bool broadcast, bool reuseAddress);
// Local address a socket is bound to.
bool LocalAddressOf(int fd, uint32_t& ip, uint16_t& port);
// Sends one datagram; false when the guard refuses the destination or the send fails.
bool SendDatagram(int fd, uint32_t ip, uint16_t port, std::span<const uint8_t> data);

// TCP listener on ip:port, non-blocking; -1 on failure.
int OpenTcpListener(uint32_t ip, uint16_t port, int backlog);

} // namespace vx::netsdk

#include "SlowAnsweringRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace vx::player::test {
namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

SlowAnsweringRelay::SlowAnsweringRelay(uint16_t target, std::chrono::milliseconds hold)
    : m_target(target), m_hold(hold)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

SlowAnsweringRelay::~SlowAnsweringRelay()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (const Pair& pair : m_pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
    if (m_listener >= 0)
        ::close(m_listener);
}

void SlowAnsweringRelay::run()
{
    while (!m_stop) {
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        for (const Pair& pair : m_pairs) {
            fds.push_back({pair.closed ? -1 : pair.client, POLLIN, 0});
            fds.push_back({pair.closed ? -1 : pair.server, POLLIN, 0});
        }
        // Short slices: held answers are released on time and the stop is seen at once.
        if (::poll(fds.data(), fds.size(), 20) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            accept();
        for (size_t i = 0; i < m_pairs.size() && 1 + 2 * i + 1 < fds.size(); ++i) {
            if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                pass(m_pairs[i], true);
            if (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                pass(m_pairs[i], false);
            Pair& pair = m_pairs[i];
            if (!pair.closed && !pair.held.empty() && std::chrono::steady_clock::now() >= pair.releaseAt) {
                pair.closed = !SendAll(pair.client, pair.held.data(), pair.held.size());
                pair.held.clear();
            }
        }
    }
}

void SlowAnsweringRelay::accept()
{
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(m_target);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    // A reader that stopped reading cannot hold the relay's thread (and so its stop) for long.
    const timeval sendLimit{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    ::setsockopt(server, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    m_pairs.push_back({client, server, std::chrono::steady_clock::now() + m_hold, {}, false});
}

void SlowAnsweringRelay::pass(Pair& pair, bool fromClient)
{
    char buffer[64 * 1024];
    const ssize_t n = ::recv(fromClient ? pair.client : pair.server, buffer, sizeof buffer, 0);
    if (n <= 0) {
        pair.closed = true;
        ::shutdown(pair.client, SHUT_RDWR);
        ::shutdown(pair.server, SHUT_RDWR);
        return;
    }
    if (fromClient) {
        pair.closed = !SendAll(pair.server, buffer, static_cast<size_t>(n));
    } else if (std::chrono::steady_clock::now() < pair.releaseAt) {
        pair.held.insert(pair.held.end(), buffer, buffer + n);
    } else {
        if (!pair.held.empty()) {
            pair.closed = !SendAll(pair.client, pair.held.data(), pair.held.size());
            pair.held.clear();
        }
        pair.closed = pair.closed || !SendAll(pair.client, buffer, static_cast<size_t>(n));
    }
}

} // namespace vx::player::test

#pragma once
// The one order in which a server on the simulator's I/O loop (the ONVIF HTTP side, the RTSP
// side) serves a connection the loop found ready: under the simulator's lock, what waits is
// written, what came is read (an error or hang-up without data ends the connection), the
// requests are acted on, the loop's interest follows what is left to send, and a connection
// found dead is closed. While it runs, `m_current` names it, so that a handler that ends a
// connection marks it rather than closing it under itself.

#include <sys/epoll.h>

#include <cstdint>
#include <mutex>

namespace vx::camsim {

template <typename Server>
void ServeReadyConnection(Server& server, int fd, uint32_t events)
{
    std::lock_guard guard(server.m_lock);
    const auto found = server.m_connections.find(fd);
    if (found == server.m_connections.end())
        return;
    auto& c = *found->second;
    server.m_current = fd;
    if (events & EPOLLOUT)
        server.writeOut(c);
    if (!c.dead && (events & EPOLLIN))
        server.readIn(c);
    else if (events & (EPOLLERR | EPOLLHUP))
        c.dead = true;
    if (!c.dead)
        server.process(c);
    if (!c.dead)
        server.updateInterest(c);
    server.m_current = -1;
    if (c.dead)
        server.closeConnection(fd);
}

} // namespace vx::camsim

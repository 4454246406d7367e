/*
 * Fetches the lab's network description (adapters and local host address) from the simulator in
 * one short TCP exchange and caches it. FetchLabNetwork connects, sends one LabInfoRequest frame
 * and reads until the first whole frame arrives, all within one wall-clock deadline.
 * LabNetworkSource calls it on every query with a 2000 ms limit. It keeps the last good answer
 * under m_lock, so adapters and localHostAddress fall back to that answer when the simulator is
 * silent. m_haveLast, seeded by the constructor, says whether any answer exists yet.
 */
#include "sdk/netsdk/LabNetworkSource.h"

#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/Messages.h"

#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace vx::netsdk {

bool FetchLabNetwork(uint32_t ip, uint16_t port, int timeoutWallMs, wire::LabNetwork& out)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is taken before connecting, so connect time is spent from the same budget: with
    // 2000 ms and 1500 spent connecting, 500 ms are left for the reply.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutWallMs);
    UniqueFd fd(ConnectWithTimeout(ip, port, timeoutWallMs));
    if (!fd.valid())
        return false;
    std::vector<uint8_t> request;
    wire::AppendFrame(request, wire::FrameType::LabInfoRequest, 0, {});
    if (::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return false;
    wire::FrameReader reader;
    uint8_t buffer[16 * 1024];
    while (true) {
        // Truncation to whole milliseconds means less than 1 ms left counts as 0 and ends the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd.get(), POLLIN, 0};
        // poll gives 0 on timeout and -1 on error, including an interrupted wait; every result but
        // 1 ends the fetch.
        if (poll(&p, 1, static_cast<int>(left)) != 1)
            return false;
        // The read is capped by reader.room() so append is never handed more than the reader
        // reports it can take; 0 means the peer closed before a whole frame.
        const ssize_t n = recv(fd.get(), buffer, std::min(sizeof buffer, reader.room()), MSG_DONTWAIT);
        if (n <= 0)
            return false;
        reader.append(buffer, static_cast<size_t>(n));
        wire::Frame frame;
        // Any result other than Bad or Frame means more bytes are needed, so the loop waits again.
        const auto result = reader.next(frame);
        if (result == wire::FrameReader::Result::Bad)
            return false;
        if (result == wire::FrameReader::Result::Frame) {
            std::string text;
            // Only the first frame counts: a frame of another type gives false rather than a
            // further read.
            return frame.type == wire::FrameType::LabInfo &&
                   wire::DecodeText(frame.payload, wire::MaxLabInfoTextBytes, text) && wire::ParseLabInfo(text, out);
        }
    }
}

LabNetworkSource::LabNetworkSource(uint32_t ip, uint16_t port, wire::LabNetwork initial, bool haveInitial)
    : m_ip(ip), m_port(port), m_last(std::move(initial)), m_haveLast(haveInitial)
{
}

bool LabNetworkSource::refresh(wire::LabNetwork& out)
{
    wire::LabNetwork fresh;
    // The fetch runs without the lock, so a slow simulator does not block other readers; of two
    // concurrent refreshes the one that locks last sets m_last.
    const bool ok = FetchLabNetwork(m_ip, m_port, 2000, fresh);
    std::lock_guard guard(m_lock);
    if (ok) {
        m_last = fresh;
        m_haveLast = true;
    }
    // A failed fetch still hands out the stored answer.
    out = m_last;
    return m_haveLast;
}

bool LabNetworkSource::adapters(std::vector<vx::platform::AdapterInfo>& out)
{
    wire::LabNetwork network;
    if (!refresh(network))
        return false;
    out = network.adapters;
    return true;
}

std::string LabNetworkSource::localHostAddress()
{
    wire::LabNetwork network;
    return refresh(network) ? network.localHostAddress : std::string();
}

} // namespace vx::netsdk

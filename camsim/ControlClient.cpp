/*
 * Sends one control command line to a simulator over a TCP connection and waits for one answer.
 * connect replaces any earlier socket and resets the frame reader. command writes the whole
 * command frame, then alternates between parsing the bytes already buffered and polling for more,
 * until a complete answer frame arrives or the wall deadline passes. Every failure comes back as
 * text starting with "error:" rather than as a separate status.
 */
#include "camsim/ControlClient.h"

#include "sdk/netsdk/wire/Messages.h"

#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace vx::camsim {

namespace wire = vx::netsdk::wire;

bool ControlClient::connect(uint32_t ip, uint16_t port, int timeoutWallMs)
{
    m_fd.reset(netsdk::ConnectWithTimeout(ip, port, timeoutWallMs));
    // The reader is reset so that half a frame left from an earlier connection is not joined to
    // bytes from the new one.
    m_reader = wire::FrameReader();
    return m_fd.valid();
}

std::string ControlClient::command(const std::string& line, int timeoutWallMs)
{
    if (!m_fd.valid())
        return "error: not connected";
    if (line.size() > wire::MaxControlCommandBytes)
        return "error: command too long";
    std::vector<uint8_t> frame;
    wire::AppendFrame(frame, wire::FrameType::ControlCommand, 0, wire::EncodeText(line));
    size_t sent = 0;
    // send may write only part of the frame, so it loops until every byte is out; MSG_NOSIGNAL
    // turns a closed peer into an error return instead of SIGPIPE.
    while (sent < frame.size()) {
        const ssize_t n = ::send(m_fd.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return "error: send failed";
        sent += static_cast<size_t>(n);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutWallMs);
    uint8_t buffer[16 * 1024];
    while (true) {
        wire::Frame answer;
        // Buffered bytes are parsed before each poll, so a frame completed by the last recv is
        // returned without waiting again.
        const auto result = m_reader.next(answer);
        if (result == wire::FrameReader::Result::Bad)
            return "error: bad answer";
        if (result == wire::FrameReader::Result::Frame) {
            std::string text;
            if (answer.type != wire::FrameType::ControlAnswer ||
                !wire::DecodeText(answer.payload, wire::MaxControlAnswerBytes, text))
                return "error: bad answer";
            return text;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{m_fd.get(), POLLIN, 0};
        // The deadline covers the whole wait, not each poll: with 5000 ms, three polls share those
        // 5000 ms.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1)
            return "error: no answer";
        // The read is capped at the reader's free room so that append is never handed more than it
        // can hold; MSG_DONTWAIT is used because poll has already reported data.
        const ssize_t n = recv(m_fd.get(), buffer, std::min(sizeof buffer, m_reader.room()), MSG_DONTWAIT);
        if (n <= 0)
            return "error: connection closed";
        m_reader.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace vx::camsim

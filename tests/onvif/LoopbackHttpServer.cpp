/*
 * Serves HTTP/1.1 on a free loopback port from a single background thread. That thread accepts one
 * connection at a time and keeps serving it, request after request, until the peer leaves or a
 * reply asks to close. Each request is parsed, stored under the mutex, announced to
 * waitForRequests and passed to the handler, and the handler's raw bytes are written back. Every
 * blocking wait is a poll of at most SliceMs that rechecks the stop flag and the deadline, so the
 * destructor's join always returns within about one slice.
 */
#include "onvif/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace vx::test {
namespace {

// This is the longest a poll waits before the stop flag and the deadline are checked again.
constexpr int SliceMs = 20;

std::string lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

const char* reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// Matching is exact, so callers pass lower-case names, and the first matching header wins. An
// absent header gives an empty string.
std::string HttpRequestSeen::header(const std::string& lowerName) const
{
    for (const auto& [name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

CannedReply CannedReply::Soap(int status, const std::string& envelope)
{
    // The Content-Length is taken from the envelope's size, so the client knows where the body
    // ends and can keep the connection open.
    return CannedReply{"HTTP/1.1 " + std::to_string(status) + " " + reasonFor(status) +
                       "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                       std::to_string(envelope.size()) + "\r\n\r\n" + envelope};
}

CannedReply CannedReply::Status(int status, const std::string& reason, const std::string& extraHeaders)
{
    // Each line in extraHeaders must end in CRLF, because it is placed just before Content-Length.
    return CannedReply{"HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + extraHeaders +
                       "Content-Length: 0\r\n\r\n"};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::chrono::seconds lifetime)
    : m_handler(std::move(handler))
    , m_deadline(std::chrono::steady_clock::now() + lifetime)
{
    // If any setup step fails, the constructor returns with no thread and m_port still 0.
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port is left at 0, so bind picks a free port and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 4) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // The thread starts last, once m_port and the socket are ready for run to use.
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The stop flag is set before the join, so the thread's loops see it within one poll slice.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<HttpRequestSeen> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The predicate reads m_requests under the same mutex that serveConnection takes when it
    // appends.
    return m_arrived.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void LoopbackHttpServer::run()
{
    size_t connections = 0;
    // The deadline ends the loop even if the destructor never runs.
    while (!m_stop && std::chrono::steady_clock::now() < m_deadline) {
        pollfd entry{m_listenFd, POLLIN, 0};
        if (::poll(&entry, 1, SliceMs) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // serveConnection returns only when that connection is finished, so a second client waits
        // in the listen backlog.
        serveConnection(fd, ++connections);
        ::close(fd);
    }
}

void LoopbackHttpServer::serveConnection(int fd, size_t connection)
{
    std::string pending;
    char chunk[65536];
    auto alive = [this] { return !m_stop && std::chrono::steady_clock::now() < m_deadline; };
    // Reads until `pending` holds at least `size` bytes; false when the peer left or time is up.
    auto readUntil = [&](auto&& done) {
        while (!done()) {
            if (!alive())
                return false;
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, SliceMs) <= 0)
                continue;
            // A return of 0 from recv means the peer closed, and a negative return is an error.
            // Either way, the connection ends.
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            pending.append(chunk, static_cast<size_t>(got));
        }
        return true;
    };
    auto sendAll = [&](const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            if (!alive())
                return false;
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, SliceMs) <= 0)
                continue;
            // MSG_NOSIGNAL stops a departed client from raising SIGPIPE. With MSG_DONTWAIT, a full
            // send buffer returns EAGAIN and the loop polls again, so the stop checks keep
            // running.
            const ssize_t put = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (put <= 0)
                return false;
            sent += static_cast<size_t>(put);
        }
        return true;
    };

    while (alive()) {
        if (!readUntil([&] { return pending.find("\r\n\r\n") != std::string::npos; }))
            return;
        const size_t headerEnd = pending.find("\r\n\r\n");
        HttpRequestSeen request;
        request.connection = connection;
        const std::string head = pending.substr(0, headerEnd);
        // The four bytes of the blank line are dropped too. What is left may be this request's
        // body or the start of the next request.
        pending.erase(0, headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        // For "POST /onvif/device_service HTTP/1.1", the method is POST and the target is
        // /onvif/device_service.
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        // The loop starts after the request line. The last header line has no CRLF, so it runs to
        // the end of head. Lines without a colon are skipped.
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            request.headers.emplace_back(lower(line.substr(0, colon)), line.substr(valueStart));
        }
        // A missing Content-Length parses as 0, so the body is empty. With 10, the read waits
        // until 10 bytes are pending.
        const size_t length = std::strtoull(request.header("content-length").c_str(), nullptr, 10);
        if (!readUntil([&] { return pending.size() >= length; }))
            return;
        request.body = pending.substr(0, length);
        pending.erase(0, length);

        size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            // The index is taken under the same lock as the push, so it equals the request's
            // position in m_requests.
            index = m_requests.size();
            m_requests.push_back(request);
        }
        m_arrived.notify_all();
        // The handler runs on the server thread, outside the lock, so tests can call requests()
        // meanwhile.
        const CannedReply reply = m_handler(request, index);
        if (reply.hang) {
            // The predicate is never true, so this returns only when the client closes or the
            // server stops or expires.
            readUntil([] { return false; }); // until the client gives up or the server stops
            return;
        }
        if (!sendAll(reply.raw))
            return;
        // The check covers the whole reply, case-insensitively. Returning lets run close the
        // socket, which is what ends a body framed only by the close.
        if (lower(reply.raw).find("connection: close") != std::string::npos)
            return;
    }
}

} // namespace vx::test

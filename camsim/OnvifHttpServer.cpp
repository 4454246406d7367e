/*
 * Serves the ONVIF HTTP side of the simulated fleet. Each camera index gets one listening socket
 * with its own upload path and NonceLedger, and each accepted non-blocking connection is
 * registered with the IoLoop, which hands readiness to ServeReadyConnection. readIn fills a
 * connection's buffer, process splits it into heads and bodies, and answerSoap passes each SOAP
 * body to AnswerDeviceCall or AnswerMediaCall. sendReply or sendPlain queue the answer, and
 * writeOut sends it within a byte budget. A connection handles one request at a time: no new
 * request is parsed while output is pending. cameraLeft and cameraBack close and reopen a camera's
 * listener, and tick closes dead or idle connections.
 */
#include "camsim/OnvifHttpServer.h"

#include "camsim/HttpRequestHead.h"
#include "camsim/OnvifDeviceService.h"
#include "camsim/OnvifMediaService.h"
#include "camsim/ReadyConnection.h"
#include "camsim/TextCodec.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::camsim {

using netsdk::UniqueFd;

// Per-camera state, kept behind a pointer so that an index whose listener failed leaves an empty
// slot.
struct OnvifHttpServer::Endpoint {
    UniqueFd listener;
    // The port actually bound, kept so that cameraBack can listen on the same port again.
    uint16_t port = 0;
    std::string uploadPath; // "/onvif/firmware/<random>": only this camera's clients learn it
    // Set by a reply with armUpload and cleared when an upload head arrives, so one
    // StartFirmwareUpgrade lets one image in.
    bool uploadArmed = false;
    NonceLedger nonces;
};

// Which service a request's path names.
enum class OnvifService { Device, Media, Media2 };

struct OnvifHttpServer::Connection {
    UniqueFd fd;
    // Index into m_endpoints, and of the camera whose calls this connection carries.
    size_t camera = 0;
    OnvifService service = OnvifService::Device;
    std::string in;
    bool haveHead = false;
    // Head of the request being read; it is kept after an upload so that finishUpload can use its
    // keep-alive flag.
    HttpRequestHead head;
    // An image arriving at the upload URL: checked as it passes, never kept.
    bool uploading = false;
    // uploadLeft counts the body bytes still to come; uploadSize holds the whole Content-Length.
    uint64_t uploadLeft = 0;
    uint64_t uploadSize = 0;
    // Running CRC-32 of the image bytes so far, as zlib computes it.
    uLong crc = 0;
    std::string firstLine;
    bool firstLineDone = false;
    // Output: bytes, then (a huge reply) padding generated as the socket takes it, then a tail.
    std::string out;
    size_t outOffset = 0;
    uint64_t padLeft = 0;
    std::string tail;
    bool closeWhenFlushed = false;
    // peerClosed means the client closed its side; dead means the connection is to be closed by a
    // sweep or by the caller.
    bool peerClosed = false;
    bool dead = false;
    // The epoll events last registered, so that updateInterest calls modify only on a change.
    uint32_t interest = EPOLLIN;
    uint32_t lastActivity = 0;

    // True while any part of the reply is unsent: buffered bytes, padding still to generate, or a
    // tail not yet moved into out.
    bool outputPending() const { return outOffset < out.size() || padLeft > 0 || !tail.empty(); }
};

namespace {

// Bytes read from one connection per readiness event, and written to it, so that one busy
// client (an upload, a huge reply) cannot keep the loop from the others.
constexpr size_t ReadBudget = 64 * 1024;
constexpr size_t WriteBudget = 1024 * 1024;
// A request waits in the buffer (head and body) up to this much.
constexpr size_t MaxBuffered = MaxRequestHeadBytes + MaxSoapRequestBytes;
// Only the upload's first line decides whether the image is taken, and at most this many bytes of
// it are kept.
constexpr size_t MaxFirstLine = 256;
// tick scans the connections at most once per this many milliseconds.
constexpr uint32_t SweepEveryMs = 500;

std::string randomToken()
{
    // 12 random bytes give a 24-hex-digit token; if the random source fails, the path ends in a
    // fixed word.
    unsigned char bytes[12];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return "upload";
    std::string text;
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text;
}

std::optional<OnvifService> serviceAt(const std::string& path)
{
    // Exact match only: a target with a query string or a trailing slash names no service and gets
    // 404.
    if (path == DeviceServicePath)
        return OnvifService::Device;
    if (path == MediaServicePath)
        return OnvifService::Media;
    if (path == Media2ServicePath)
        return OnvifService::Media2;
    return std::nullopt;
}

// Unreserved characters stay, every other byte of the UTF-8 text becomes %XX.
std::string percentEncoded(const std::string& text)
{
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The onvif-deep-reply body: the answer inside OnvifDeepReplyDepth nested elements.
std::string deeplyNested(const std::string& content)
{
    std::string text;
    // Reserves room for the wrapper tags, which take 9 and 10 bytes per level, under the 16
    // reserved.
    text.reserve(content.size() + OnvifDeepReplyDepth * 16);
    for (int i = 0; i < OnvifDeepReplyDepth; ++i)
        text += "<tt:Nest>";
    text += content;
    for (int i = 0; i < OnvifDeepReplyDepth; ++i)
        text += "</tt:Nest>";
    return text;
}

} // namespace

OnvifHttpServer::OnvifHttpServer(netsdk::IoLoop& loop, std::recursive_mutex& lock, uint32_t listenIp, Hooks hooks)
    : m_loop(loop), m_lock(lock), m_listenIp(listenIp), m_hooks(std::move(hooks))
{
}

OnvifHttpServer::~OnvifHttpServer() { closeAll(); }

void OnvifHttpServer::closeAll()
{
    m_connections.clear();
    m_endpoints.clear();
}

std::string OnvifHttpServer::baseUrl(uint16_t port) const
{
    char buffer[16];
    return "http://" + std::string(vx::platform::FormatIpv4(m_listenIp, buffer)) + ":" + std::to_string(port);
}

bool OnvifHttpServer::listen(Endpoint& endpoint, size_t index, uint16_t port)
{
    // Port 0 lets the system pick a free port.
    int fd = netsdk::OpenTcpListener(m_listenIp, port, 512);
    if (fd < 0 && port != 0)
        fd = netsdk::OpenTcpListener(m_listenIp, 0, 512); // the old port was taken meanwhile
    uint32_t ip = 0;
    // The bound port is read back into endpoint.port. On failure the descriptor is closed here,
    // because no UniqueFd holds it yet.
    if (fd < 0 || !netsdk::LocalAddressOf(fd, ip, endpoint.port)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    endpoint.listener.reset(fd);
    // The callback captures the index, not the endpoint, so onAccept looks the endpoint up again
    // and notices a camera that has left.
    m_loop.add(fd, EPOLLIN, [this, index](uint32_t) { onAccept(index); });
    return true;
}

bool OnvifHttpServer::addCamera(size_t index)
{
    // Grows the table so indexes can be added in any order; the slots in between stay empty.
    if (m_endpoints.size() <= index)
        m_endpoints.resize(index + 1);
    auto endpoint = std::make_unique<Endpoint>();
    endpoint->uploadPath = "/onvif/firmware/" + randomToken();
    // On failure the new endpoint is dropped and the slot is not assigned.
    if (!listen(*endpoint, index, 0))
        return false;
    m_endpoints[index] = std::move(endpoint);
    return true;
}

void OnvifHttpServer::cameraLeft(size_t index)
{
    if (index >= m_endpoints.size() || !m_endpoints[index])
        return;
    Endpoint& endpoint = *m_endpoints[index];
    // Closing the listener stops new clients; endpoint.port is kept for cameraBack.
    if (endpoint.listener.valid()) {
        m_loop.remove(endpoint.listener.get());
        endpoint.listener.reset();
    }
    endpoint.uploadArmed = false;
    std::vector<int> doomed;
    for (auto& [fd, c] : m_connections) {
        if (c->camera != index)
            continue;
        if (c->outputPending()) {
            c->closeWhenFlushed = true; // the reply that announced the reboot still leaves
            updateInterest(*c);
        } else {
            // A connection with nothing left to send is marked dead. The one in m_current is only
            // marked; the others are closed at once below.
            c->dead = true;
            if (fd != m_current)
                doomed.push_back(fd);
        }
    }
    for (int fd : doomed)
        closeConnection(fd);
}

void OnvifHttpServer::cameraBack(size_t index)
{
    // Does nothing while the listener is still open, so a repeated call opens no second socket.
    if (index >= m_endpoints.size() || !m_endpoints[index] || m_endpoints[index]->listener.valid())
        return;
    // Tries the old port first; listen falls back to a fresh port when that one is taken.
    listen(*m_endpoints[index], index, m_endpoints[index]->port);
}

std::string OnvifHttpServer::deviceUrl(size_t index) const
{
    if (index >= m_endpoints.size() || !m_endpoints[index])
        return {};
    // With the onvifForeignXAddr fault the camera advertises a foreign address; serviceUrl always
    // gives the real listener.
    if (m_hooks.camera(index).state().faults.onvifForeignXAddr)
        return ForeignDeviceUrl;
    return serviceUrl(index);
}

std::string OnvifHttpServer::serviceUrl(size_t index) const
{
    if (index >= m_endpoints.size() || !m_endpoints[index])
        return {};
    return baseUrl(m_endpoints[index]->port) + DeviceServicePath;
}

std::string OnvifHttpServer::streamBase(size_t index) const
{
    if (index >= m_endpoints.size() || !m_endpoints[index])
        return {};
    std::string serial;
    if (!GbkToUtf8(m_hooks.camera(index).state().serial, serial))
        serial = m_hooks.camera(index).state().serial;
    char buffer[16];
    return "rtsp://" + std::string(vx::platform::FormatIpv4(m_listenIp, buffer)) + ":" + std::to_string(m_streamPort) +
           "/" + percentEncoded(serial);
}

OnvifEndpoints OnvifHttpServer::endpointsOf(size_t index) const
{
    // Unlike the other getters, this assumes the slot holds an endpoint.
    const Endpoint& endpoint = *m_endpoints[index];
    const bool foreign = m_hooks.camera(index).state().faults.onvifForeignXAddr;
    const std::string base = foreign ? std::string(ForeignDeviceUrl).substr(0, std::string(ForeignDeviceUrl).find('/', 7))
                                     : baseUrl(endpoint.port);
    const std::string uploadUrl = m_hooks.camera(index).state().faults.onvifForeignUpload
                                      ? std::string(ForeignUploadUrl)
                                      : baseUrl(endpoint.port) + endpoint.uploadPath;
    return OnvifEndpoints{deviceUrl(index), uploadUrl, base + MediaServicePath, base + Media2ServicePath,
                          streamBase(index)};
}

uint16_t OnvifHttpServer::port(size_t index) const
{
    return index < m_endpoints.size() && m_endpoints[index] ? m_endpoints[index]->port : 0;
}

void OnvifHttpServer::onAccept(size_t index)
{
    std::lock_guard guard(m_lock);
    if (index >= m_endpoints.size() || !m_endpoints[index] || !m_endpoints[index]->listener.valid())
        return;
    const int listener = m_endpoints[index]->listener.get();
    // Drains at most 64 pending clients per event; the rest wait for later events, so one listener
    // does not hold the loop.
    for (int i = 0; i < 64; ++i) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // Stops when accept fails, as it does once the backlog is empty.
        if (fd < 0)
            return;
        // Over the connection limit, or while the camera is offline, a client is accepted and
        // closed at once, and draining goes on.
        if (m_connections.size() >= MaxOnvifConnections || !m_hooks.camera(index).online()) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->fd.reset(fd);
        c->camera = index;
        c->lastActivity = vx::platform::GetTickCount();
        m_loop.add(fd, EPOLLIN, [this, fd](uint32_t events) { onReady(fd, events); });
        m_connections[fd] = std::move(c);
    }
}

void OnvifHttpServer::onReady(int fd, uint32_t events)
{
    ServeReadyConnection(*this, fd, events);
}

void OnvifHttpServer::readIn(Connection& c)
{
    const bool silent = m_hooks.camera(c.camera).state().faults.onvifSilent;
    char buffer[16 * 1024];
    size_t budget = ReadBudget;
    // Reads until the budget is spent, the socket has nothing more, or the buffer is full.
    while (budget > 0) {
        // An upload is taken as it comes (process() consumes it after each read, so the buffer
        // holds one read budget of it at most); anything else waits in the bounded buffer.
        const size_t room = silent || c.uploading
                                ? sizeof buffer
                                : std::min(sizeof buffer, MaxBuffered - std::min(MaxBuffered, c.in.size()));
        if (room == 0)
            break;
        const ssize_t n = recv(c.fd.get(), buffer, std::min(room, budget), MSG_DONTWAIT);
        if (n == 0) {
            c.peerClosed = true;
            break;
        }
        if (n < 0) {
            // EAGAIN, EWOULDBLOCK and EINTR just end this pass; any other error marks the
            // connection dead.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                c.dead = true;
            break;
        }
        c.lastActivity = vx::platform::GetTickCount();
        budget -= static_cast<size_t>(n);
        if (!silent) // onvif-silent: taken off the wire, never answered
            c.in.append(buffer, static_cast<size_t>(n));
    }
}

void OnvifHttpServer::process(Connection& c)
{
    // Stops as soon as a reply is queued, so pipelined requests wait in the buffer until that
    // reply has gone.
    while (!c.dead && !c.outputPending() && !c.closeWhenFlushed) {
        if (c.uploading) {
            takeUpload(c);
            // More image bytes are still to come, so wait for the next read.
            if (c.uploading)
                break;
            finishUpload(c);
            continue;
        }
        if (!c.haveHead && !takeHead(c))
            break;
        if (c.uploading)
            continue;
        // The body is incomplete: keep the head (haveHead stays true so it is not parsed twice)
        // and wait.
        if (c.in.size() < c.head.contentLength)
            break;
        const std::string body = c.in.substr(0, c.head.contentLength);
        c.in.erase(0, c.head.contentLength);
        c.haveHead = false;
        answerSoap(c, body);
    }
    // A client that closed its side is dropped once nothing is left to send.
    if (c.peerClosed && !c.outputPending())
        c.dead = true;
}

// Reads a request head from the buffer and routes it: true when a SOAP body (or an upload)
// follows; false when more bytes are needed or the request was answered here.
bool OnvifHttpServer::takeHead(Connection& c)
{
    const size_t end = c.in.find("\r\n\r\n");
    // Answers 431 when the head's end lies beyond the limit, or when more than the limit is
    // buffered with no end yet; otherwise it waits for more bytes.
    if (end == std::string::npos || end > MaxRequestHeadBytes) {
        if (c.in.size() > MaxRequestHeadBytes || end != std::string::npos)
            sendPlain(c, 431, false);
        return false;
    }
    HttpRequestHead head;
    const bool parsed = ParseRequestHead(std::string_view(c.in).substr(0, end), head);
    // The head and its blank line are removed whether or not they parsed.
    c.in.erase(0, end + 4);
    if (!parsed) {
        sendPlain(c, 400, false);
        return false;
    }
    Endpoint& endpoint = *m_endpoints[c.camera];
    // The upload target gets the same method, length and size checks as a SOAP call.
    const bool upload = head.target == endpoint.uploadPath;
    const std::optional<OnvifService> service = serviceAt(head.target);
    if (!service && !upload) {
        sendPlain(c, 404, false); // a body that may follow is not read: the connection ends
        return false;
    }
    if (head.method != "POST") {
        sendPlain(c, 405, false);
        return false;
    }
    if (head.chunked || !head.hasContentLength) {
        sendPlain(c, 411, false);
        return false;
    }
    // The size limit depends on the target: MaxOnvifImageBytes for an upload, MaxSoapRequestBytes
    // for a SOAP call.
    if (head.contentLength > (upload ? MaxOnvifImageBytes : MaxSoapRequestBytes)) {
        sendPlain(c, 413, false);
        return false;
    }
    if (upload && !endpoint.uploadArmed) { // no StartFirmwareUpgrade before it, or already used
        sendPlain(c, 403, false);
        return false;
    }
    c.head = head;
    c.haveHead = true;
    c.service = service.value_or(OnvifService::Device);
    // The interim reply is queued in out ahead of the final one, so it goes out first.
    if (head.expectContinue)
        c.out += "HTTP/1.1 100 Continue\r\n\r\n";
    if (upload) {
        endpoint.uploadArmed = false; // one image per StartFirmwareUpgrade
        c.uploading = true;
        c.uploadLeft = c.uploadSize = head.contentLength;
        c.crc = crc32(0, nullptr, 0);
        c.firstLine.clear();
        c.firstLineDone = false;
        // haveHead is cleared so the next head is read after the image; c.head stays for
        // finishUpload.
        c.haveHead = false;
    }
    return true;
}

void OnvifHttpServer::takeUpload(Connection& c)
{
    // Takes at most what remains of the image; buffered bytes beyond it belong to the next
    // request.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(c.uploadLeft, c.in.size()));
    // Nothing is buffered yet, so wait. A zero-length upload, with uploadLeft at 0, still goes on
    // to finish.
    if (n == 0 && c.uploadLeft > 0)
        return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(c.in.data());
    c.crc = crc32(c.crc, bytes, static_cast<uInt>(n));
    // Collects bytes up to the first '\n', or up to MaxFirstLine bytes, across reads:
    // "ONVIF-TEST-FIRMWARE 2.1\n..." yields "ONVIF-TEST-FIRMWARE 2.1".
    for (size_t i = 0; i < n && !c.firstLineDone; ++i) {
        if (c.in[i] == '\n' || c.firstLine.size() >= MaxFirstLine)
            c.firstLineDone = true;
        else
            c.firstLine += c.in[i];
    }
    c.in.erase(0, n);
    c.uploadLeft -= n;
    if (c.uploadLeft == 0)
        c.uploading = false;
}

void OnvifHttpServer::finishUpload(Connection& c)
{
    VirtualCamera& camera = m_hooks.camera(c.camera);
    UpgradeRecord record;
    record.name = "onvif-upload";
    // Clamped so that the size fits the record's 32-bit field.
    record.size = static_cast<uint32_t>(std::min<uint64_t>(c.uploadSize, UINT32_MAX));
    record.accepted = JudgeOnvifImage(c.firstLine, record.version, record.reason);
    char crc[16];
    // Eight lower-case hex digits: a CRC of 0x1a2b gives "00001a2b".
    std::snprintf(crc, sizeof crc, "%08lx", static_cast<unsigned long>(c.crc));
    record.checksum = crc;
    // The camera gives the final verdict, and the reply follows lastUpgrade, which may refuse an
    // image that JudgeOnvifImage took.
    camera.judgeUpgrade(record, vx::platform::GetTickCount());
    // The timersStarted hook is called after every upload, accepted or not.
    m_hooks.timersStarted(c.camera);
    const UpgradeRecord* judged = camera.lastUpgrade();
    if (judged && judged->accepted) {
        // Accepted: an empty 200, keeping the connection when the client asked for that.
        sendPlain(c, 200, c.head.keepAlive);
        return;
    }
    // Refused as a camera refuses a foreign image: a SOAP fault, and the connection stays.
    const std::string reason = judged ? judged->reason : record.reason;
    sendReply(c, 400, FaultContent({400, "env:Sender", "ter:InvalidArgVal", "ter:InvalidFirmware", reason}));
}

void OnvifHttpServer::answerSoap(Connection& c, std::string_view body)
{
    VirtualCamera& camera = m_hooks.camera(c.camera);
    SoapMessage request;
    // A body that does not parse, or has no action, gets a WellFormed fault; the connection stays
    // unless the client asked to close it.
    if (!request.parse(body) || request.action().empty()) {
        sendReply(c, 400, FaultContent({400, "env:Sender", "ter:WellFormed", {}, "not a SOAP 1.2 request"}));
        return;
    }
    Endpoint& endpoint = *m_endpoints[c.camera];
    // The URLs are recomputed on each call, so fault settings changed meanwhile show up in the
    // next reply.
    const OnvifEndpoints urls = endpointsOf(c.camera);
    const uint32_t now = vx::platform::GetTickCount();
    const OnvifReply reply =
        c.service == OnvifService::Device
            ? AnswerDeviceCall(camera, endpoint.nonces, request, urls, now)
            : AnswerMediaCall(camera, endpoint.nonces, request,
                              c.service == OnvifService::Media ? MediaVersion::Media1 : MediaVersion::Media2, urls, now);
    if (reply.armUpload)
        endpoint.uploadArmed = true;
    if (reply.timersStarted)
        m_hooks.timersStarted(c.camera);
    sendReply(c, reply.httpStatus, reply.content);
    // reboot comes after sendReply, so the reply is already queued and cameraLeft keeps this
    // connection until it is flushed.
    if (reply.reboot)
        m_hooks.reboot(c.camera); // cameraLeft: this reply is finished, then the connection ends
}

void OnvifHttpServer::sendReply(Connection& c, int status, const std::string& content)
{
    const Faults& faults = m_hooks.camera(c.camera).state().faults;
    const bool keepAlive = c.head.keepAlive;
    const std::string inner = faults.onvifDeepReply ? deeplyNested(content) : content;
    std::string head = EnvelopeHead() + inner;
    std::string tail = EnvelopeTail();
    // The envelope's length without padding.
    const uint64_t length = head.size() + tail.size();
    const char* type = "application/soap+xml; charset=utf-8";
    // With a 2,000-byte envelope, the header announces OnvifHugeReplyBytes and padLeft becomes
    // OnvifHugeReplyBytes - 2000, so the bytes sent match the header. A reply already that large
    // is sent normally.
    if (faults.onvifHugeReply && length < OnvifHugeReplyBytes) {
        // Whitespace inside the Body, generated as the socket takes it: 100 MiB never sit in memory.
        c.out += ReplyHead(status, type, OnvifHugeReplyBytes, keepAlive) + head;
        c.padLeft = OnvifHugeReplyBytes - length;
        c.tail = std::move(tail);
    } else {
        c.out += ReplyHead(status, type, length, keepAlive) + head + tail;
    }
    if (!keepAlive)
        c.closeWhenFlushed = true;
    // Sends what the socket takes now; the rest waits for later writeOut calls.
    writeOut(c);
}

void OnvifHttpServer::sendPlain(Connection& c, int status, bool keepAlive)
{
    // A bare status line with an empty body and no content type.
    c.out += ReplyHead(status, {}, 0, keepAlive);
    if (!keepAlive)
        c.closeWhenFlushed = true;
    writeOut(c);
}

void OnvifHttpServer::writeOut(Connection& c)
{
    // One shared 64 KiB block of spaces is sent over and over as padding.
    static const std::string padding(64 * 1024, ' ');
    size_t budget = WriteBudget;
    // The order is out from outOffset, then padding, then the tail moved into out; the budget caps
    // one call at 1 MiB.
    while (budget > 0 && !c.dead) {
        const char* data = nullptr;
        size_t size = 0;
        if (c.outOffset < c.out.size()) {
            data = c.out.data() + c.outOffset;
            size = c.out.size() - c.outOffset;
        } else if (c.padLeft > 0) {
            data = padding.data();
            size = static_cast<size_t>(std::min<uint64_t>(c.padLeft, padding.size()));
        } else if (!c.tail.empty()) {
            // The tail becomes the new out, so it leaves by the same path.
            c.out = std::move(c.tail);
            c.tail.clear();
            c.outOffset = 0;
            continue;
        } else {
            break;
        }
        const ssize_t n = ::send(c.fd.get(), data, std::min(size, budget), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                c.dead = true;
            break;
        }
        c.lastActivity = vx::platform::GetTickCount();
        budget -= static_cast<size_t>(n);
        // Sent bytes count against out while out has unsent bytes, otherwise against padding; one
        // send never mixes the two.
        if (c.outOffset < c.out.size())
            c.outOffset += static_cast<size_t>(n);
        else
            c.padLeft -= static_cast<uint64_t>(n);
    }
    // out is released after a full send, and a reply sent with closeWhenFlushed set marks the
    // connection dead.
    if (!c.outputPending()) {
        c.out.clear();
        c.outOffset = 0;
        if (c.closeWhenFlushed)
            c.dead = true;
    }
}

void OnvifHttpServer::updateInterest(Connection& c)
{
    // While a reply is being sent the next request waits unread (the client that sends faster
    // than it reads is held back by its own socket); an upload is read as it comes.
    uint32_t interest = 0;
    // While output is pending, only EPOLLOUT. EPLLIN returns once the connection is idle and still
    // open; a closing or half-closed connection asks for nothing.
    if (c.outputPending())
        interest |= EPOLLOUT;
    else if (!c.closeWhenFlushed && !c.peerClosed)
        interest |= EPOLLIN;
    if (interest != c.interest) {
        c.interest = interest;
        m_loop.modify(c.fd.get(), interest);
    }
}

void OnvifHttpServer::closeConnection(int fd)
{
    // Taken out of the loop before its Connection is destroyed.
    m_loop.remove(fd);
    m_connections.erase(fd);
}

void OnvifHttpServer::tick(uint32_t now)
{
    // The unsigned subtraction stays right when the tick counter wraps: now 100 after a last sweep
    // at 4294967000 gives 396.
    if (now - m_lastSweep < SweepEveryMs)
        return;
    m_lastSweep = now;
    std::vector<int> doomed;
    for (auto& [fd, c] : m_connections)
        if (c->dead || now - c->lastActivity > OnvifIdleTimeoutMs)
            doomed.push_back(fd);
    for (int fd : doomed)
        closeConnection(fd);
}

} // namespace vx::camsim

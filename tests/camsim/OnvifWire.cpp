/*
 * Talks to the simulator's ONVIF face over loopback sockets. HttpConnection keeps one TCP
 * connection and a byte buffer that receive() parses replies out of, so bytes read past one reply
 * stay for the next on a keep-alive connection. DeviceRequest and ProbeMessage build SOAP text by
 * concatenation, and ElementTexts, FaultSubcodes and StateValue pick values back out by plain
 * string search rather than an XML parser. Probe sends WS-Discovery probes over UDP and gathers
 * answers until enough relate to the last one. Waits for data are bounded by deadlines on the
 * steady clock.
 */
#include "tests/camsim/OnvifWire.h"

#include "camsim/OnvifCredentials.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::camsim::test {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until the deadline, clamped at zero so that poll() returns at once after the
// deadline. A negative timeout would make poll wait without limit.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool parseUrl(const std::string& url, uint16_t& port, std::string& path)
{
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0)
        return false;
    const size_t slash = url.find('/', prefix.size());
    port = static_cast<uint16_t>(std::stoi(url.substr(prefix.size(), slash - prefix.size())));
    path = slash == std::string::npos ? "/" : url.substr(slash);
    return true;
}

// Converts through unsigned char, since std::tolower on a negative char value is undefined.
std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One engine, seeded once per process, serves every call. Each byte is the low eight bits of one
// 64-bit draw.
std::string randomBytes(size_t n)
{
    static std::mt19937_64 engine{std::random_device{}()};
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

} // namespace

// Closes only a descriptor it still owns; a moved-from connection holds -1.
HttpConnection::~HttpConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Takes over the socket and any buffered unread bytes. Setting the other's descriptor to -1 keeps
// two destructors from closing the same socket.
HttpConnection::HttpConnection(HttpConnection&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_buffer(std::move(other.m_buffer))
{
    other.m_fd = -1;
}

// m_path is set as soon as the URL parses, even when connecting then fails. On any failure the
// descriptor is -1, so connected() reports false.
bool HttpConnection::connect(const std::string& url)
{
    uint16_t port = 0;
    if (!parseUrl(url, port, m_path))
        return false;
    // socket() and connect() are checked together below; a failed socket() leaves -1, and the
    // short-circuit skips connect.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL makes a write to a closed peer
// an error return instead of SIGPIPE ending the test process. An error or zero-byte send gives
// false with the rest unsent.
bool HttpConnection::sendRaw(const std::string& bytes)
{
    size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return m_fd >= 0;
}

// An empty path falls back to the one from connect(). extraHeaders must end each of its headers
// with CRLF itself, because only the head's closing blank line follows them.
bool HttpConnection::post(const std::string& body, const std::string& path, const std::string& extraHeaders)
{
    return sendRaw("POST " + (path.empty() ? m_path : path) +
                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                   "Content-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
}

// One poll and at most one recv of up to 64 KiB, appended to the buffer. Gives false on a timeout,
// a poll error, a peer close (recv returns 0) or a closed descriptor.
bool HttpConnection::fill(int wallMs)
{
    pollfd p{m_fd, POLLIN, 0};
    if (m_fd < 0 || ::poll(&p, 1, wallMs) <= 0)
        return false;
    char chunk[64 * 1024];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    m_buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

// Reads until the head's blank line is buffered, then parses the status and headers. It takes
// exactly Content-Length body bytes and leaves any later bytes buffered for the next call. A 100
// Continue head is consumed, and the call repeats with what is left of the same deadline.
bool HttpConnection::receive(HttpReply& reply, int wallMs, uint64_t keepBytes)
{
    reply = {};
    const auto deadline = Clock::now() + std::chrono::milliseconds(wallMs);
    size_t end = 0;
    while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos)
        if (!fill(msLeft(deadline)))
            return false;
    const std::string head = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 4);
    // Only an HTTP/1.1 status line is accepted. The status is the three characters after 'HTTP/1.1
    // ', so 'HTTP/1.1 200 OK' gives 200.
    if (head.rfind("HTTP/1.1 ", 0) != 0)
        return false;
    reply.status = std::stoi(head.substr(9, 3));
    // line points at the CRLF before each header line, so the first search skips the status line.
    // The last header runs to the end of head, since the blank line was already cut off.
    size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        const size_t next = head.find("\r\n", line + 2);
        const std::string header = head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        const size_t colon = header.find(':');
        if (colon != std::string::npos)
            reply.headers[lower(header.substr(0, colon))] = header.substr(header.find_first_not_of(' ', colon + 1));
        line = next;
    }
    if (reply.status == 100)
        return receive(reply, msLeft(deadline), keepBytes);
    // A repeated header overwrites the earlier one in the map, so the last Content-Length wins.
    // Without one, the body is empty.
    const uint64_t length = std::stoull(reply.headers.count("content-length") ? reply.headers["content-length"] : "0");
    while (reply.bodyBytes < length) {
        if (m_buffer.empty() && !fill(msLeft(deadline)))
            return false;
        // take is what the buffer holds of this body, never more than its remaining length.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(m_buffer.size(), length - reply.bodyBytes));
        // Appends only while fewer than keepBytes are kept, and never past keepBytes in one step.
        if (reply.body.size() < keepBytes)
            reply.body.append(m_buffer, 0, static_cast<size_t>(std::min<uint64_t>(take, keepBytes - reply.body.size())));
        else if (take >= 64) // keep the end of a body too large to keep: it shows how it closes
            reply.body.replace(keepBytes / 2, std::string::npos, m_buffer.substr(take - 64, 64));
        // bodyBytes counts every body byte, kept or not, and ends the loop. Consumed bytes leave
        // the buffer, so the next reply starts at its own head.
        reply.bodyBytes += take;
        m_buffer.erase(0, take);
    }
    return true;
}

// True only when no unread bytes are buffered and poll times out. A peer close counts as readable
// to poll, so a close also gives false.
bool HttpConnection::quietFor(int wallMs)
{
    pollfd p{m_fd, POLLIN, 0};
    return m_fd >= 0 && m_buffer.empty() && ::poll(&p, 1, wallMs) == 0;
}

// Reads and discards data until recv reports end of stream or an error, which counts as closed. A
// poll timeout or the deadline passing gives false. Bytes already in m_buffer are not looked at.
bool HttpConnection::closedWithin(int wallMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(wallMs);
    while (msLeft(deadline) > 0) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, msLeft(deadline)) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return true;
    }
    return false;
}

// The connection closes when it leaves scope, so the server sees exactly one request on it. An
// empty path posts to the URL's own path.
std::optional<HttpReply> PostOnce(const std::string& url, const std::string& body, const std::string& path)
{
    HttpConnection connection;
    HttpReply reply;
    if (!connection.connect(url) || !connection.post(body, path) || !connection.receive(reply))
        return std::nullopt;
    return reply;
}

// Uses wall-clock time, unlike the deadlines, because Created must be a real UTC instant.
// shiftSeconds moves it: -600 dates it ten minutes back.
std::string UtcNow(int64_t shiftSeconds)
{
    return FormatDateTime(static_cast<int64_t>(std::time(nullptr)) + shiftSeconds);
}

// An empty nonce gets 16 fresh random bytes, and an empty created gets the current time. The
// digest is taken over the raw nonce while the nonce is sent Base64-encoded, the same pairing the
// token check verifies. User, action and inner are inserted as they are, unescaped.
std::string DeviceRequest(const std::string& action, const std::string& inner, const std::optional<Token>& token)
{
    std::string header;
    if (token) {
        const std::string nonce = token->nonce.empty() ? randomBytes(16) : token->nonce;
        const std::string created = token->created.empty() ? UtcNow() : token->created;
        header = "<s:Header><wsse:Security s:mustUnderstand=\"1\" "
                 "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
                 "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
                 "<wsse:UsernameToken><wsse:Username>" + token->user + "</wsse:Username>"
                 "<wsse:Password Type=\"" + std::string(PasswordDigestType) + "\">" +
                 PasswordDigest(nonce, created, token->password) + "</wsse:Password>"
                 "<wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary\">" +
                 Base64Encode(nonce) + "</wsse:Nonce><wsu:Created>" + created +
                 "</wsu:Created></wsse:UsernameToken></wsse:Security></s:Header>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:tt=\"http://www.onvif.org/ver10/schema\">" +
           header + "<s:Body><tds:" + action + ">" + inner + "</tds:" + action + "></s:Body></s:Envelope>";
}

// Searches for ':' + localName, so only prefixed elements are found. A hit counts when it sits in
// a start tag rather than an end tag and is followed by '>' or a space, so Value does not match
// ValueList. The tag must also not end in '/>'. The text runs to the next end tag with the same
// qualified name, or to the end of xml when none follows. Nested markup comes back as raw text.
std::vector<std::string> ElementTexts(const std::string& xml, const std::string& localName)
{
    std::vector<std::string> texts;
    size_t at = 0;
    while ((at = xml.find(":" + localName, at)) != std::string::npos) {
        const size_t open = xml.rfind('<', at);
        const size_t close = xml.find('>', at);
        at += localName.size() + 1;
        if (open == std::string::npos || close == std::string::npos || xml[open + 1] == '/' ||
            (xml[at] != '>' && xml[at] != ' ') || xml[close - 1] == '/')
            continue;
        const std::string qualified = xml.substr(open + 1, at - open - 1);
        const size_t end = xml.find("</" + qualified + ">", close);
        texts.push_back(xml.substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1));
    }
    return texts;
}

// The first text in document order. It is empty when there is none, and also when the element is
// empty.
std::string ElementText(const std::string& xml, const std::string& localName)
{
    const std::vector<std::string> texts = ElementTexts(xml, localName);
    return texts.empty() ? std::string() : texts.front();
}

// A body counts as a fault when it holds some tag ending in ':Fault>'. Every Value text after the
// first is returned, the first being the top-level code. A fault with code s:Sender and subcode
// ter:NotAuthorized gives just ter:NotAuthorized.
std::vector<std::string> FaultSubcodes(const std::string& xml)
{
    std::vector<std::string> codes;
    if (xml.find(":Fault>") == std::string::npos)
        return codes;
    const std::vector<std::string> values = ElementTexts(xml, "Value");
    codes.assign(values.begin() + (values.empty() ? 0 : 1), values.end());
    return codes;
}

// Matches key= only at the start of a line after a newline, so the first line of state is never
// matched. A missing key returns '<missing KEY>', so a comparison fails with a readable value. The
// value runs to the next newline or to the end of the text.
std::string StateValue(const std::string& state, const std::string& key)
{
    const size_t at = state.find("\n" + key + "=");
    if (at == std::string::npos)
        return "<missing " + key + ">";
    const size_t start = at + key.size() + 2;
    return state.substr(start, state.find('\n', start) - start);
}

// An empty types or scopes leaves its element out, so a probe with neither asks for any device.
std::string ProbeMessage(const std::string& messageId, const std::string& types, const std::string& scopes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\" xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
           "<e:Header><w:MessageID>" + messageId + "</w:MessageID>"
           "<w:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>"
           "<w:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action></e:Header>"
           "<e:Body><d:Probe>" + (types.empty() ? "" : "<d:Types>" + types + "</d:Types>") +
           (scopes.empty() ? "" : "<d:Scopes>" + scopes + "</d:Scopes>") + "</d:Probe></e:Body></e:Envelope>";
}

// Sends every probe before reading any answer. It then collects datagrams until wanted answers
// relate to the last probe's MessageID, poll times out or the deadline passes. Answers to earlier
// probes are kept too, in arrival order, so the result may hold more than wanted entries. It
// expects at least one probe, since it reads the last one's MessageID.
std::vector<std::string> Probe(uint16_t port, const std::vector<std::string>& probes, size_t wanted, int wallMs)
{
    std::vector<std::string> answers;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const std::string& p : probes)
        ::sendto(fd, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const std::string lastId = ElementText(probes.back(), "MessageID");
    const auto deadline = Clock::now() + std::chrono::milliseconds(wallMs);
    size_t toLast = 0;
    while (toLast < wanted && msLeft(deadline) > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, msLeft(deadline)) <= 0)
            break;
        // 64 KiB holds any UDP datagram over IPv4.
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answers.emplace_back(buffer, static_cast<size_t>(n));
        // Counts by RelatesTo, which an answer uses to point back to a probe's MessageID. The
        // comparison adds 1 or 0.
        toLast += ElementText(answers.back(), "RelatesTo") == lastId;
    }
    ::close(fd);
    return answers;
}

} // namespace vx::camsim::test

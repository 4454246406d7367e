#pragma once
// The ONVIF face of the simulator seen from raw sockets and small XML strings, as a client
// that owes nothing to the simulator's own code would see it (only the digest formula is
// shared, and it is checked against a published example in OnvifUnitsTest).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx::camsim::test {

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    uint64_t bodyBytes = 0; // counted even when the body is not kept (a huge reply)
};

// One keep-alive HTTP/1.1 connection to a loopback URL.
class HttpConnection final {
public:
    HttpConnection() = default;
    ~HttpConnection();
    HttpConnection(HttpConnection&& other) noexcept;
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // url: http://127.0.0.1:PORT/... (the path is kept for post()).
    bool connect(const std::string& url);
    bool connected() const { return m_fd >= 0; }
    bool post(const std::string& body, const std::string& path = {}, const std::string& extraHeaders = {});
    bool sendRaw(const std::string& bytes);
    // One reply; a body beyond keepBytes is counted and dropped. False on timeout or a closed
    // connection.
    bool receive(HttpReply& reply, int wallMs = 10000, uint64_t keepBytes = 1u << 20);
    // True when nothing arrives within wallMs and the connection stays open.
    bool quietFor(int wallMs);
    // True when the server closed the connection (within wallMs).
    bool closedWithin(int wallMs);

private:
    bool fill(int wallMs);
    int m_fd = -1;
    std::string m_path;
    std::string m_buffer;
};

// A new connection, one POST, its reply.
std::optional<HttpReply> PostOnce(const std::string& url, const std::string& body, const std::string& path = {});

struct Token {
    std::string user = "admin";
    std::string password;
    std::string nonce;   // raw bytes; empty: a fresh random one
    std::string created; // empty: now (UTC)
};

// A SOAP 1.2 request for the device service: <tds:ACTION>inner</tds:ACTION>, with a
// WS-UsernameToken (PasswordDigest) when a token is given.
std::string DeviceRequest(const std::string& action, const std::string& inner = {},
                          const std::optional<Token>& token = std::nullopt);
// The text of the first element with this local name (any prefix), empty when missing.
std::string ElementText(const std::string& xml, const std::string& localName);
// Every text of elements with this local name, in order.
std::vector<std::string> ElementTexts(const std::string& xml, const std::string& localName);
// The fault's subcode values ("ter:NotAuthorized"), empty when the body holds no fault.
std::vector<std::string> FaultSubcodes(const std::string& xml);
// "key=value" lines of a `state` answer.
std::string StateValue(const std::string& state, const std::string& key);
std::string UtcNow(int64_t shiftSeconds = 0);

// A WS-Discovery Probe with this MessageID; types and scopes as written in <d:Types> and
// <d:Scopes> (empty: the element is left out).
std::string ProbeMessage(const std::string& messageId, const std::string& types, const std::string& scopes = {});
// Sends probes to 127.0.0.1:port, one after the other, and collects the answers until one
// relates to the last probe's MessageID and `wanted` answers to it came (or wallMs passed).
std::vector<std::string> Probe(uint16_t port, const std::vector<std::string>& probes, size_t wanted, int wallMs = 5000);

} // namespace vx::camsim::test

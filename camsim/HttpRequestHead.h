#pragma once
// The head of an HTTP/1.x request as the simulator's ONVIF server reads it: request line and
// the few headers it acts on. Bodies are framed by Content-Length only (a chunked request is
// refused with 411).

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::camsim {

// A request line and headers larger than this are refused (431).
constexpr size_t MaxRequestHeadBytes = 16 * 1024;

struct HttpRequestHead {
    std::string method;
    std::string target;
    bool http11 = true;
    bool hasContentLength = false;
    uint64_t contentLength = 0;
    bool chunked = false;
    bool keepAlive = true;      // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with keep-alive
    bool expectContinue = false;
};

// Parses the head (without its final blank line). False when it is not HTTP/1.0 or 1.1, or a
// header is malformed (a Content-Length that is not a number, or given twice differently).
bool ParseRequestHead(std::string_view head, HttpRequestHead& out);

// "HTTP/1.1 <status> <reason>" and the headers of a reply with a body of bodyLength bytes.
std::string ReplyHead(int status, std::string_view contentType, uint64_t bodyLength, bool keepAlive);

} // namespace vx::camsim

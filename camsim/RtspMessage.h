#pragma once
// RTSP/1.0 requests as the simulator's RTSP server reads them (request line and the headers it
// acts on) and the heads of its replies; the stream addresses it serves,
// rtsp://HOST:PORT/SERIAL/STREAM[/TRACK].

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::camsim {

// A request head larger than this closes the connection.
constexpr size_t MaxRtspHeadBytes = 8 * 1024;
// A request body (SET_PARAMETER, GET_PARAMETER) is read and dropped up to this size.
constexpr size_t MaxRtspBodyBytes = 16 * 1024;

struct RtspRequest {
    std::string method;
    std::string url;
    std::string cseq;
    std::string session; // without ";timeout=..."
    std::string transport;
    std::string authorization;
    size_t contentLength = 0;
};

// Parses the head (without its final blank line). False when it is not RTSP/1.0 or a header is
// malformed.
bool ParseRtspRequest(std::string_view head, RtspRequest& out);

// The status line, CSeq, the given headers and Content-Length when there is a body.
std::string RtspReplyHead(int status, const std::string& cseq,
                          const std::vector<std::pair<std::string, std::string>>& headers, size_t bodyLength);

struct RtspTarget {
    std::string serial; // percent-decoded
    std::string stream; // "main", "sub"
    std::string track;  // "track1", ... ; empty for the aggregate address
};

// The path of an rtsp:// URL (query dropped), split; false when it is no such address.
bool ParseRtspTarget(std::string_view url, RtspTarget& out);

} // namespace vx::camsim

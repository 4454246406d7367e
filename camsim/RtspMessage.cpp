/*
 * Parses RTSP/1.0 request heads into RtspRequest, writes reply heads, and splits stream URLs into
 * serial, stream and track. The request parser uses the shared request-line and header walkers and
 * keeps only the headers the server acts on. The URL parser percent-decodes only the serial.
 */
#include "camsim/RtspMessage.h"

#include "camsim/RequestHeadLines.h"
#include "platform/TextFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vx::camsim {
namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 454: return "Session Not Found";
    case 455: return "Method Not Valid in This State";
    case 459: return "Aggregate Operation Not Allowed";
    case 461: return "Unsupported Transport";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "RTSP Version Not Supported";
    // Unknown codes still get a phrase, so the status line keeps its three parts.
    default: return "Status";
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool percentDecode(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two hex digits after it, so "%4" at the end or "%zz" fails the whole decode.
        // Example: "AB%2012" decodes to "AB 12".
        if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0)
            return false;
        out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
        i += 2;
    }
    return true;
}

} // namespace

bool ParseRtspRequest(std::string_view head, RtspRequest& out)
{
    // out is cleared first, so any header absent from this head stays empty or zero.
    out = {};
    const std::optional<RequestLine> line = SplitRequestLine(head);
    if (!line || line->version != "RTSP/1.0")
        return false;
    out.method = std::string(line->method);
    out.url = std::string(line->target);
    return ForEachHeaderField(head, [&](std::string_view name, std::string_view value) {
        // Header names compare case-insensitively, a repeated header keeps its last value, and
        // headers not named here are ignored.
        if (vx::platform::EqualsNoCase(name, "CSeq")) {
            out.cseq = std::string(value);
        } else if (vx::platform::EqualsNoCase(name, "Session")) {
            out.session = std::string(vx::platform::TrimField(value.substr(0, value.find(';'))));
        } else if (vx::platform::EqualsNoCase(name, "Transport")) {
            out.transport = std::string(value);
        } else if (vx::platform::EqualsNoCase(name, "Authorization")) {
            out.authorization = std::string(value);
        } else if (vx::platform::EqualsNoCase(name, "Content-Length")) {
            // The value arrives trimmed, but it must then be all digits: "12x" or "-1" fails the
            // whole request.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out.contentLength);
            return ec == std::errc() && end == value.data() + value.size();
        }
        return true;
    });
}

std::string RtspReplyHead(int status, const std::string& cseq,
                          const std::vector<std::pair<std::string, std::string>>& headers, size_t bodyLength)
{
    std::string head = "RTSP/1.0 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    // CSeq is echoed only when the request carried one, and Content-Length appears only for a
    // non-empty body.
    if (!cseq.empty())
        head += "CSeq: " + cseq + "\r\n";
    head += "Server: camsim\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    if (bodyLength > 0)
        head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    head += "\r\n";
    return head;
}

bool ParseRtspTarget(std::string_view url, RtspTarget& out)
{
    out = {};
    constexpr std::string_view scheme = "rtsp://";
    // The scheme is compared case-insensitively, and the host and port, up to the first '/', are
    // skipped.
    if (url.size() < scheme.size() || !vx::platform::EqualsNoCase(url.substr(0, scheme.size()), scheme))
        return false;
    url.remove_prefix(scheme.size());
    const size_t slash = url.find('/');
    if (slash == std::string_view::npos)
        return false;
    std::string_view path = url.substr(slash + 1);
    path = path.substr(0, path.find('?'));
    // Trailing slashes are dropped, so ".../main/" is read as ".../main".
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    std::vector<std::string_view> parts;
    // Looping while at <= size keeps a final empty part. "S/main/track1" yields three parts, while
    // "S" alone yields one part and is refused.
    for (size_t at = 0; at <= path.size();) {
        const size_t next = std::min(path.find('/', at), path.size());
        parts.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    // Two parts address the aggregate stream and three address a track; the serial must be
    // non-empty and must decode.
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || !percentDecode(parts[0], out.serial))
        return false;
    out.stream = std::string(parts[1]);
    if (parts.size() == 3)
        out.track = std::string(parts[2]);
    return true;
}

} // namespace vx::camsim

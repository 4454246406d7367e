#include "camsim/HttpRequestHead.h"

#include "platform/TextFields.h"

#include <algorithm>
#include <charconv>
#include <cctype>

namespace vx::camsim {
namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

bool ParseRequestHead(std::string_view head, HttpRequestHead& out)
{
    out = {};
    size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.rfind(' ');
    if (space1 == std::string_view::npos || space2 == space1)
        return false;
    out.method = std::string(requestLine.substr(0, space1));
    out.target = std::string(requestLine.substr(space1 + 1, space2 - space1 - 1));
    const std::string_view version = requestLine.substr(space2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return false;
    out.http11 = version == "HTTP/1.1";
    out.keepAlive = out.http11;
    if (out.method.empty() || out.target.empty() || out.target.front() != '/')
        return false;
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        const std::string name = lower(vx::platform::TrimField(line.substr(0, colon)));
        const std::string value = lower(vx::platform::TrimField(line.substr(colon + 1)));
        if (name == "content-length") {
            uint64_t length = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (ec != std::errc() || end != value.data() + value.size() || value.empty() ||
                (out.hasContentLength && length != out.contentLength))
                return false;
            out.hasContentLength = true;
            out.contentLength = length;
        } else if (name == "transfer-encoding") {
            out.chunked = value.find("chunked") != std::string::npos;
        } else if (name == "connection") {
            if (value.find("close") != std::string::npos)
                out.keepAlive = false;
            else if (value.find("keep-alive") != std::string::npos)
                out.keepAlive = true;
        } else if (name == "expect") {
            out.expectContinue = value == "100-continue";
        }
    }
    return true;
}

std::string ReplyHead(int status, std::string_view contentType, uint64_t bodyLength, bool keepAlive)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (!contentType.empty())
        head += "Content-Type: " + std::string(contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "Server: camsim\r\n\r\n";
    return head;
}

} // namespace vx::camsim

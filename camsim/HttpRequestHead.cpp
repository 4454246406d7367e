/*
 * Parses an HTTP request head and builds reply heads for the simulator's HTTP faces.
 * ParseRequestHead takes the request line from SplitRequestLine and accepts only HTTP/1.0 and
 * HTTP/1.1 with an origin-form target. It then walks the fields through ForEachHeaderField,
 * recording the content length, chunked encoding, keep-alive and Expect: 100-continue. ReplyHead
 * writes a status line, an optional Content-Type, and always a Content-Length and a Connection
 * field.
 */
#include "camsim/HttpRequestHead.h"

#include "camsim/RequestHeadLines.h"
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

// Any status not in this table still gets a phrase, "Status", so the status line stays well
// formed.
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
    const std::optional<RequestLine> line = SplitRequestLine(head);
    if (!line || (line->version != "HTTP/1.1" && line->version != "HTTP/1.0"))
        return false;
    out.method = std::string(line->method);
    out.target = std::string(line->target);
    out.http11 = line->version == "HTTP/1.1";
    // Keep-alive starts on for HTTP/1.1 and off for 1.0. A Connection field can then change it
    // either way.
    out.keepAlive = out.http11;
    // The target must start with '/', so "*" and absolute URLs are refused.
    if (out.method.empty() || out.target.empty() || out.target.front() != '/')
        return false;
    // The parse result is the walker's result, so a field the lambda refuses fails the whole head.
    return ForEachHeaderField(head, [&](std::string_view fieldName, std::string_view fieldValue) {
        if (fieldName.empty())
            return false;
        const std::string name = lower(fieldName);
        // Values are lowercased, which makes "Close", "Chunked" and "100-Continue" match.
        const std::string value = lower(fieldValue);
        if (name == "content-length") {
            uint64_t length = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // Rejects empty or non-digit lengths, and a second Content-Length that differs from
            // the first. An equal repeat, such as "10" then "010", is accepted.
            if (ec != std::errc() || end != value.data() + value.size() || value.empty() ||
                (out.hasContentLength && length != out.contentLength))
                return false;
            out.hasContentLength = true;
            out.contentLength = length;
        } else if (name == "transfer-encoding") {
            // Only the last Transfer-Encoding field counts, and "chunked" is matched anywhere in
            // its value.
            out.chunked = value.find("chunked") != std::string::npos;
        } else if (name == "connection") {
            // "close" is tested first, so a value naming both ends keep-alive.
            if (value.find("close") != std::string::npos)
                out.keepAlive = false;
            else if (value.find("keep-alive") != std::string::npos)
                out.keepAlive = true;
        } else if (name == "expect") {
            out.expectContinue = value == "100-continue";
        }
        return true;
    });
}

std::string ReplyHead(int status, std::string_view contentType, uint64_t bodyLength, bool keepAlive)
{
    // For example, ReplyHead(200, "text/xml", 5, false) gives "HTTP/1.1 200 OK", then
    // Content-Type: text/xml, Content-Length: 5, Connection: close and Server: camsim, followed by
    // a blank line.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (!contentType.empty())
        head += "Content-Type: " + std::string(contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "Server: camsim\r\n\r\n";
    return head;
}

} // namespace vx::camsim

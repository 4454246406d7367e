/*
 * Splits a request head's first line and walks its header lines; the RTSP and HTTP request parsers
 * both build on these two functions.
 */
#include "camsim/RequestHeadLines.h"

#include "platform/TextFields.h"

namespace vx::camsim {

std::optional<RequestLine> SplitRequestLine(std::string_view head)
{
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    if (first == std::string_view::npos || last == first)
        return std::nullopt;
    // Splitting at the first and last blank lets the target hold inner blanks: "GET /a b HTTP/1.1"
    // gives the target "/a b".
    return RequestLine{line.substr(0, first), line.substr(first + 1, last - first - 1), line.substr(last + 1)};
}

bool ForEachHeaderField(std::string_view head,
                        const std::function<bool(std::string_view name, std::string_view value)>& field)
{
    // Header lines start after the first CRLF, so a head with none has no fields and passes.
    size_t lineEnd = head.find("\r\n");
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
        // Blank lines, the final one included, are skipped.
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        if (!field(vx::platform::TrimField(line.substr(0, colon)), vx::platform::TrimField(line.substr(colon + 1))))
            return false;
    }
    return true;
}

} // namespace vx::camsim

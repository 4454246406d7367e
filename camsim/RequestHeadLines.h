#pragma once
// What the simulator's two request heads (HTTP's and RTSP's) share: the request line split at
// its first and last blank, and the header fields that follow it, one a line.

#include <functional>
#include <optional>
#include <string_view>

namespace vx::camsim {

struct RequestLine {
    std::string_view method;
    std::string_view target;
    std::string_view version;
};

// The head's first line split at its first and last blank; nothing without two blanks.
std::optional<RequestLine> SplitRequestLine(std::string_view head);

// Calls field(name, value), both trimmed, for each line after the request line (blank lines
// skipped). False at a line without a colon, or as soon as field returns false.
bool ForEachHeaderField(std::string_view head,
                        const std::function<bool(std::string_view name, std::string_view value)>& field);

} // namespace vx::camsim

#pragma once
// Text from a package, made safe to print on a terminal: a package's texts are whatever
// its maker wrote, and raw control bytes (escape sequences) would drive the terminal.
// Printable ASCII and well-formed UTF-8 of U+00A0 and above are kept; every other byte
// (C0 controls, DEL, the C1 controls U+0080 to U+009F, malformed UTF-8) becomes "\xNN", and
// a backslash becomes "\\", so the output reads back unambiguously.

#include <string>
#include <string_view>

namespace vx::fwpack {

std::string EscapeForTerminal(std::string_view text);

// The library's log sink for fwpack: each line escaped, its final newline kept.
void PrintEscapedLogLine(const char* line, void* user);

} // namespace vx::fwpack

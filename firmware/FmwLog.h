#pragma once
// The library's diagnostics: one printf-style line at a time on standard output.

namespace vx::firmware {

void FmwLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vx::firmware

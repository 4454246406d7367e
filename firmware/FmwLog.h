#pragma once
// The library's diagnostics: one printf-style line at a time, on standard output unless a
// program installs its own sink (fwpack escapes the package's texts before they reach a
// terminal).

namespace vx::firmware {

void FmwLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each formatted line as it was written (its newline included). Null restores
// standard output. Set before the library is used; read on every line.
using FmwLogSink = void (*)(const char* text);
void SetFmwLogSink(FmwLogSink sink);

} // namespace vx::firmware

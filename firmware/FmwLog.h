#pragma once
// The library's diagnostics: one printf-style line at a time. They go to standard output (the
// tool shows them there) unless the calling thread has given the library a sink: the simulator
// and the benchmarks check many packages and keep their own output readable, and fwpack escapes
// the package's texts before they reach a terminal.

namespace vx::firmware {

// Receives one formatted diagnostic line (with its line break, as the library wrote it).
using FmwLogSink = void (*)(const char* line, void* user);

// The sink for the library's diagnostics on the calling thread; null restores standard output.
void FmwSetThreadLogSink(FmwLogSink sink, void* user);

// A sink that drops every line.
void FmwDiscardLog(const char* line, void* user);

// Gives the calling thread a sink for its lifetime, then restores the one before.
class FmwScopedLogSink final {
public:
    FmwScopedLogSink(FmwLogSink sink, void* user);
    ~FmwScopedLogSink();
    FmwScopedLogSink(const FmwScopedLogSink&) = delete;
    FmwScopedLogSink& operator=(const FmwScopedLogSink&) = delete;

private:
    FmwLogSink m_previous;
    void* m_previousUser;
};

void FmwLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vx::firmware

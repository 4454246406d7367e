#include "firmware/FmwLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

namespace vx::firmware {
namespace {

// Per thread: a caller's sink never captures the lines of a check running elsewhere.
thread_local FmwLogSink t_sink = nullptr;
thread_local void* t_user = nullptr;

} // namespace

void FmwSetThreadLogSink(FmwLogSink sink, void* user)
{
    t_sink = sink;
    t_user = sink ? user : nullptr;
}

void FmwDiscardLog(const char*, void*) {}

FmwScopedLogSink::FmwScopedLogSink(FmwLogSink sink, void* user) : m_previous(t_sink), m_previousUser(t_user)
{
    FmwSetThreadLogSink(sink, user);
}

FmwScopedLogSink::~FmwScopedLogSink() { FmwSetThreadLogSink(m_previous, m_previousUser); }

void FmwLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const FmwLogSink sink = t_sink;
    if (!sink) {
        std::vprintf(format, args);
        va_end(args);
        return;
    }
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // The log is called from the C interface: a line that cannot be allocated is dropped
    // rather than thrown through it.
    std::string line;
    if (length > 0) {
        try {
            line.resize(static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            line.clear();
        }
    }
    if (!line.empty()) {
        std::vsnprintf(line.data(), line.size() + 1, format, args);
        sink(line.c_str(), t_user);
    }
    va_end(args);
}

} // namespace vx::firmware

#include "firmware/FmwLog.h"

#include <cstdarg>
#include <cstdio>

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
    if (!t_sink) {
        std::vprintf(format, args);
    } else {
        char line[512];
        std::vsnprintf(line, sizeof line, format, args);
        t_sink(line, t_user);
    }
    va_end(args);
}

} // namespace vx::firmware

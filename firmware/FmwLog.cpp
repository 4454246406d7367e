#include "firmware/FmwLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

namespace vx::firmware {
namespace {

std::atomic<FmwLogSink> g_sink{nullptr};

} // namespace

void SetFmwLogSink(FmwLogSink sink)
{
    g_sink.store(sink);
}

void FmwLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const FmwLogSink sink = g_sink.load();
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
        sink(line.c_str());
    }
    va_end(args);
}

} // namespace vx::firmware

#include "firmware/FmwLog.h"

#include <cstdarg>
#include <cstdio>

namespace vx::firmware {

void FmwLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

} // namespace vx::firmware

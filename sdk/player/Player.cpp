#include "sdk/player/Player.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>

namespace {

std::atomic<bool> g_initialised{false};

} // namespace

extern "C" int32_t IP_ZKW_Init()
{
    // The decoder's own log would otherwise go to the tool's standard error for every
    // damaged frame of every stream.
    if (!g_initialised.exchange(true))
        av_log_set_level(AV_LOG_QUIET);
    return 0;
}

#include "sdk/player/Player.h"

#include "sdk/player/PortTable.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>

using vx::player::PortTable;

namespace {

std::atomic<bool> g_initialised{false};

} // namespace

extern "C" int32_t IP_ZKW_Init()
{
    // The decoder's own log would otherwise go to the tool's standard error for every
    // damaged frame of every stream.
    if (!g_initialised.exchange(true))
        av_log_set_level(AV_LOG_QUIET);
    return IP_ZKW_OK;
}

extern "C" int32_t IP_ZKW_OpenStream(int32_t port, const void* description, int32_t size, int32_t kind, int32_t)
{
    if (port < 0)
        return IP_ZKW_ERR_PORT;
    if (kind != IP_ZKW_KIND_VIDEO && kind != IP_ZKW_KIND_AUDIO)
        return IP_ZKW_ERR_ARGUMENT;
    // Opening a port's audio decodes it; only IP_ZKW_PlaySound makes it heard.
    return PortTable::instance().findOrCreate(port)->open(description, size, kind);
}

extern "C" int32_t IP_ZKW_Play(int32_t port, void* window)
{
    const auto p = PortTable::instance().find(port);
    return p ? p->play(window) : IP_ZKW_ERR_PORT;
}

extern "C" int32_t IP_ZKW_InputVideoData(int32_t port, const void* data, int32_t length, int32_t field, uint32_t)
{
    const auto p = PortTable::instance().find(port);
    return p ? p->inputVideo(data, length, field) : IP_ZKW_ERR_PORT;
}

extern "C" int32_t IP_ZKW_InputAudioData(int32_t port, const void* data, int32_t length, uint32_t)
{
    const auto p = PortTable::instance().find(port);
    return p ? p->inputAudio(data, length, PortTable::instance().heard(port)) : IP_ZKW_ERR_PORT;
}

extern "C" int32_t IP_ZKW_PlaySound(int32_t port)
{
    const auto p = PortTable::instance().find(port);
    if (!p)
        return IP_ZKW_ERR_PORT;
    PortTable::instance().setHeard(port);
    return IP_ZKW_OK;
}

extern "C" int32_t IP_ZKW_StopSound()
{
    PortTable::instance().setHeard(0);
    return IP_ZKW_OK;
}

extern "C" int32_t IP_ZKW_Stop(int32_t port)
{
    return PortTable::instance().remove(port) ? IP_ZKW_OK : IP_ZKW_ERR_PORT;
}

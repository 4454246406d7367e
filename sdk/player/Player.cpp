#include "sdk/player/Player.h"

#include "sdk/player/FfmpegLog.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/RtspAddress.h"
#include "sdk/player/RtspReaderTable.h"

#include <atomic>

using vx::player::PortTable;

namespace {

std::atomic<bool> g_initialised{false};

} // namespace

extern "C" int32_t IP_ZKW_Init()
{
    // Quiet unless asked for, and never with an account in it.
    if (!g_initialised.exchange(true))
        vx::player::InstallFilteredLog();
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

extern "C" int32_t IP_ZKW_OpenRtsp(int32_t port, const char* url, int32_t flags)
{
    if (port < 0)
        return IP_ZKW_ERR_PORT;
    if (!url || vx::player::RtspHost(url).empty())
        return IP_ZKW_ERR_ARGUMENT;
    // Refused before anything exists: no port, no thread, nothing sent.
    if (!vx::player::RtspUrlAllowed(url))
        return IP_ZKW_ERR_REFUSED;
    const vx::player::RtspOptions options{(flags & IP_ZKW_RTSP_UDP) != 0, (flags & IP_ZKW_RTSP_AUDIO) != 0};
    // The port (and with it the decode pool) before the reader table: the table is then
    // destroyed first at the process's end, while the pool still takes its readers' packets.
    auto opened = PortTable::instance().findOrCreate(port);
    vx::player::RtspReaderTable::instance().start(port, std::move(opened), url, options);
    return IP_ZKW_OK;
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
    // The reader first, so that it feeds nothing into the closing port for long.
    if (vx::player::RtspReaderTable* readers = vx::player::RtspReaderTable::existing())
        readers->stop(port);
    return PortTable::instance().remove(port) ? IP_ZKW_OK : IP_ZKW_ERR_PORT;
}

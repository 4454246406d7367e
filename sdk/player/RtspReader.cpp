#include "sdk/player/RtspReader.h"

#include "platform/NetGuard.h"
#include "sdk/player/FfmpegLog.h"
#include "sdk/player/PlayerPort.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/Player.h"
#include "sdk/player/RtspAddress.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>

namespace vx::player {
namespace {

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int64_t NsPerMs = 1000000;
// The teardown of a session the reader still wanted gets this long.
constexpr uint32_t CloseTimeoutMs = 500;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

} // namespace

RtspReader::RtspReader(int32_t portNumber, std::shared_ptr<PlayerPort> port, std::string url, RtspOptions options)
    : m_portNumber(portNumber)
    , m_port(std::move(port))
    , m_url(std::move(url))
    , m_options(options)
{
    InstallFilteredLog();
    m_tcp = !m_options.udp || vx::platform::NetGuardLoopbackOnly();
    m_thread = std::thread([this] { run(); });
}

RtspReader::~RtspReader()
{
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
}

void RtspReader::requestStop()
{
    {
        std::lock_guard guard(m_pauseLock);
        m_stop = true;
    }
    m_pauseWake.notify_all();
}

RtspCounters RtspReader::counters() const
{
    RtspCounters c;
    c.state = static_cast<RtspState>(m_state.load());
    c.attempts = m_attempts;
    c.sessions = m_sessions;
    c.breaks = m_breaks;
    c.videoPackets = m_videoPackets;
    c.audioPackets = m_audioPackets;
    c.cleared = m_cleared;
    c.tcp = m_tcp;
    return c;
}

void RtspReader::run()
{
    m_lastVideoNs = NowNs();
    m_refused = !RtspUrlAllowed(m_url);
    int failures = 0;
    while (!m_stop && !m_refused) {
        const int64_t began = NowNs();
        const bool played = playSession();
        if (m_stop || m_refused)
            break;
        // The stream is gone: its last picture is not shown as if it were live.
        if (played)
            showNoPicture();
        ++m_breaks;
        // Only a session that ran a while starts the pace again: one that breaks at once each
        // time (a camera stalling every session) is asked less and less often.
        const bool stable = NowNs() - began >= static_cast<int64_t>(StableSessionMs) * NsPerMs;
        failures = stable ? 1 : failures + 1;
        if (!pause(ReconnectDelayMs(failures)))
            break;
    }
    if (m_refused) {
        showNoPicture();
        m_state = static_cast<int32_t>(RtspState::Refused);
    }
}

void RtspReader::setDeadline(uint32_t ms)
{
    m_deadlineNs = NowNs() + static_cast<int64_t>(ms) * NsPerMs;
}

bool RtspReader::deadlinePassed() const
{
    return NowNs() > m_deadlineNs;
}

bool RtspReader::playSession()
{
    ++m_attempts;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return false;
    context->interrupt_callback.callback = &RtspReader::Interrupt;
    context->interrupt_callback.opaque = this;
    m_context = context;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", m_tcp ? "tcp" : "udp", 0);
    av_dict_set_int(&options, "probesize", ProbeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", ProbeMicroseconds, 0);
    if (!m_options.audio)
        av_dict_set(&options, "allowed_media_types", "video", 0);
    setDeadline(OpenTimeoutMs);
    // On a failure FFmpeg frees the context and sets it to null.
    int result = avformat_open_input(&context, m_url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        m_context = nullptr;
        return false;
    }
    bool played = false;
    setDeadline(ProbeTimeoutMs);
    // An interrupted probe may still report success: a probe cut off by its deadline is a failed attempt.
    if (avformat_find_stream_info(context, nullptr) >= 0 && !deadlinePassed() && !m_stop) {
        const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int audio =
            m_options.audio ? av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : AVERROR_STREAM_NOT_FOUND;
        if (video >= 0 && m_port->openVideo(*context->streams[video]->codecpar) == IP_ZKW_OK) {
            // A sound the port cannot decode leaves the picture playing.
            if (audio >= 0)
                m_port->openAudio(*context->streams[audio]->codecpar);
            ++m_sessions;
            played = readPackets(*context, video, audio);
        }
    }
    setDeadline(CloseTimeoutMs);
    avformat_close_input(&context);
    m_context = nullptr;
    return played;
}

bool RtspReader::readPackets(AVFormatContext& context, int video, int audio)
{
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        return false;
    bool played = false;
    while (!m_stop) {
        setDeadline(ReadStallMs);
        if (av_read_frame(&context, packet.get()) < 0)
            break;
        if (packet->stream_index == video) {
            m_port->inputVideo(packet->data, packet->size, (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0);
            ++m_videoPackets;
            m_lastVideoNs = NowNs();
            m_state = static_cast<int32_t>(RtspState::Playing);
            played = true;
        } else if (packet->stream_index == audio) {
            m_port->inputAudio(packet->data, packet->size, PortTable::instance().heard(m_portNumber));
            ++m_audioPackets;
        }
        av_packet_unref(packet.get());
    }
    return played;
}

int RtspReader::Interrupt(void* reader)
{
    return static_cast<RtspReader*>(reader)->interrupted() ? 1 : 0;
}

bool RtspReader::interrupted()
{
    if (m_stop)
        return true;
    const int64_t now = NowNs();
    checkNoPicture(now);
    // A redirect changes the context's URL: the guard sees every address FFmpeg goes to.
    if (m_context && m_context->url && m_allowedUrl != m_context->url) {
        if (!RtspUrlAllowed(m_context->url)) {
            m_refused = true;
            return true;
        }
        m_allowedUrl = m_context->url;
    }
    return deadlinePassed();
}

void RtspReader::checkNoPicture(int64_t nowNs)
{
    if (m_state.load() != static_cast<int32_t>(RtspState::NoPicture) &&
        nowNs - m_lastVideoNs >= static_cast<int64_t>(NoPictureMs) * NsPerMs)
        showNoPicture();
}

void RtspReader::showNoPicture()
{
    // The state last: whoever reads it then finds the target cleared.
    m_port->clearPicture();
    ++m_cleared;
    m_state = static_cast<int32_t>(RtspState::NoPicture);
}

bool RtspReader::pause(uint32_t ms)
{
    const int64_t end = NowNs() + static_cast<int64_t>(ms) * NsPerMs;
    std::unique_lock lock(m_pauseLock);
    for (;;) {
        if (m_stop)
            return false;
        const int64_t now = NowNs();
        if (now >= end)
            return true;
        // Wakes for the no-picture moment too, should it fall inside the pause.
        const int64_t noPictureAt = m_lastVideoNs + static_cast<int64_t>(NoPictureMs) * NsPerMs;
        const int64_t until = noPictureAt > now ? std::min(end, noPictureAt) : end;
        m_pauseWake.wait_for(lock, std::chrono::nanoseconds(until - now));
        lock.unlock();
        checkNoPicture(NowNs());
        lock.lock();
    }
}

} // namespace vx::player

#pragma once
// The RTSP readers of the library's ports, and the thread that joins the stopped ones.
//
// A port's stop (IP_ZKW_Stop, often on the window's thread) only asks its reader to stop and
// hands it over: the reaper thread joins it, so no caller waits for FFmpeg to notice. A reader
// stops within FFmpeg's poll slice (100 ms) plus a teardown of at most 500 ms.
//
// The table is created with the first RTSP port, after the decode pool, so it is destroyed
// first when the process ends: its destructor stops and joins every reader while the pool
// still runs.

#include "sdk/player/RtspReader.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vx::player {

class RtspReaderTable final {
public:
    static RtspReaderTable& instance();
    // The table when an RTSP port was ever opened, else none (a stop of an SDK port must not
    // create it before the decode pool).
    static RtspReaderTable* existing();
    ~RtspReaderTable();
    RtspReaderTable(const RtspReaderTable&) = delete;
    RtspReaderTable& operator=(const RtspReaderTable&) = delete;

    // Starts the port's reader (a reader the port had is stopped first).
    void start(int32_t portNumber, std::shared_ptr<PlayerPort> port, std::string url, RtspOptions options);
    // Asks the port's reader to stop and gives it to the reaper; returns at once.
    void stop(int32_t portNumber);
    std::optional<RtspCounters> counters(int32_t portNumber) const;
    // Readers whose thread has not been joined yet (running or stopping).
    size_t liveReaders() const;

private:
    RtspReaderTable();
    void reap();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<int32_t, std::unique_ptr<RtspReader>> m_running;
    std::vector<std::unique_ptr<RtspReader>> m_stopping;
    size_t m_joining = 0; // taken by the reaper, being joined
    bool m_quit = false;
    std::thread m_reaper;
};

// For tests and benchmarks: the RTSP counters of a port (none for a port without a reader),
// and the readers not yet joined.
std::optional<RtspCounters> RtspStatistics(int32_t port);
size_t LiveRtspReaders();

} // namespace vx::player

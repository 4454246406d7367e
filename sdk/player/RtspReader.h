#pragma once
// The RTSP input of one port: its own thread opens the session with FFmpeg's RTSP demuxer
// (TCP interleaved unless UDP is asked for), probes it briefly, opens the port's video (H.264,
// H.265, MJPEG) and audio (PCMU, PCMA, AAC) and feeds every packet to the port, which queues
// and decodes it as it does the network SDK's blocks.
//
// Every blocking FFmpeg call is bounded by the interrupt callback: the session's opening by
// OpenTimeoutMs, its probe by ProbeTimeoutMs of its own (a camera slow to answer the DESCRIBE
// must not leave the probe a cut-off remainder: FFmpeg ends an interrupted probe as if it had
// succeeded, and the session then broke at its first read), each read by ReadStallMs, and all of them by the stop request, which
// the callback sees within FFmpeg's poll slice (100 ms). Under the loopback guard the callback
// also ends any step whose URL (FFmpeg's, which a redirect changes) names a host outside
// 127.0.0.0/8, and UDP is replaced by TCP: a UDP session sends to addresses the server's reply
// names, which nothing here could check first.
//
// A session that breaks (an error, a stall, the server's end) is opened again after
// 0.5, 1, 2, 4, 4... s (the count starts again after a session that ran StableSessionMs, so a
// camera that stalls every session is asked less and less often). The port's target is
// cleared, and the view shows no picture (black) instead of a frozen one, when a session that
// delivered video breaks, and when no video came for NoPictureMs since the start or the last
// packet (a stream that never starts); the state then says NoPicture until video comes again.
//
// Threads: the constructor starts the reader's thread; requestStop() returns at once; the
// destructor requests the stop and joins the thread (RtspReaderTable destroys stopped readers on
// its own thread, so a caller's stop never waits for FFmpeg).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVFormatContext;

namespace vx::player {

class PlayerPort;

inline constexpr uint32_t OpenTimeoutMs = 4000;
inline constexpr uint32_t ProbeTimeoutMs = 2000;
inline constexpr uint32_t ReadStallMs = 2000;
inline constexpr uint32_t NoPictureMs = 5000;
// A session that ran this long starts the reconnection pace again from its first step.
inline constexpr uint32_t StableSessionMs = 10000;
// The stream probe: enough for the parameter sets and a first picture's size, no more.
inline constexpr int ProbeBytes = 128 * 1024;
inline constexpr int ProbeMicroseconds = 500000;

enum class RtspState : int32_t {
    Connecting = 0, // no video yet
    Playing = 1,    // video packets arrive
    NoPicture = 2,  // the session broke, or no video came for NoPictureMs: the target was
                    // cleared; reconnections go on
    Refused = 3,    // the loopback guard refused the address: no connection is tried again
};

struct RtspOptions {
    bool udp = false;
    bool audio = true;
};

struct RtspCounters {
    RtspState state = RtspState::Connecting;
    uint64_t attempts = 0;  // sessions tried
    uint64_t sessions = 0;  // sessions opened and probed, with a video stream the port took
    uint64_t breaks = 0;    // sessions that ended while the port still wanted them
    uint64_t videoPackets = 0;
    uint64_t audioPackets = 0;
    uint64_t cleared = 0;   // times the target was cleared
    bool tcp = true;        // the transport used
};

class RtspReader final {
public:
    RtspReader(int32_t portNumber, std::shared_ptr<PlayerPort> port, std::string url, RtspOptions options);
    ~RtspReader();
    RtspReader(const RtspReader&) = delete;
    RtspReader& operator=(const RtspReader&) = delete;

    void requestStop();
    RtspCounters counters() const;

private:
    void run();
    // One session, from the connection to its end; true when it delivered video.
    bool playSession();
    bool readPackets(AVFormatContext& context, int video, int audio);
    static int Interrupt(void* reader);
    bool interrupted();
    void checkNoPicture(int64_t nowNs);
    void showNoPicture();
    // The pause before a reconnection; false when the stop came meanwhile.
    bool pause(uint32_t ms);
    void setDeadline(uint32_t ms);
    bool deadlinePassed() const;

    const int32_t m_portNumber;
    const std::shared_ptr<PlayerPort> m_port;
    const std::string m_url; // holds the account: never logged
    const RtspOptions m_options;

    std::atomic<bool> m_stop{false};
    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;

    // The reader thread's own.
    AVFormatContext* m_context = nullptr;
    std::string m_allowedUrl; // the last URL of the context the guard let through
    int64_t m_deadlineNs = 0;
    int64_t m_lastVideoNs = 0;
    bool m_refused = false;

    // Read by counters() on any thread.
    std::atomic<int32_t> m_state{static_cast<int32_t>(RtspState::Connecting)};
    std::atomic<uint64_t> m_attempts{0};
    std::atomic<uint64_t> m_sessions{0};
    std::atomic<uint64_t> m_breaks{0};
    std::atomic<uint64_t> m_videoPackets{0};
    std::atomic<uint64_t> m_audioPackets{0};
    std::atomic<uint64_t> m_cleared{0};
    std::atomic<bool> m_tcp{true};

    std::thread m_thread; // last: started once everything above exists
};

} // namespace vx::player

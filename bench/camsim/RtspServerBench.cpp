// The simulator's RTSP server under many sessions: a daemon with 250 ONVIF cameras (sub stream
// H.264 352x288 25 fps with G.711 sound), one session on each camera's sub stream, set up as a
// client does it (DESCRIBE answered 401, Digest, SETUP of both tracks interleaved, PLAY), then
// read for MeasureSeconds. Figures: the time to encode the 250 loops and set the sessions up,
// the daemon's CPU per stream, frames delivered per second per session (least and mean), the
// daemon's resident memory and threads. No goal is set for the server alone: the figures are printed.
// BENCH_RTSP_SESSIONS sets another number of sessions.

#include "camsim/ControlClient.h"
#include "camsim/DaemonProcess.h"
#include "camsim/RtspAuth.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/Socket.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int MeasureSeconds = 20;

// Sums the process's user and system CPU time in seconds, or returns 0 when the stat file cannot
// be read. It searches from the last ')' because the command name in parentheses may itself
// contain spaces or parentheses.
double cpuSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    // The text after ") " begins at field 3 (the state), so the counter i below numbers the fields
    // as proc(5) does.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 are utime and stime in clock ticks; dividing by _SC_CLK_TCK turns them into
    // seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A number field of /proc/<pid>/status ("VmRSS:" in kB, "Threads:").
long statusFieldOf(pid_t pid, const char* name)
{
    // Returns 0 when the file or the field is missing. rfind(name, 0) == 0 is a prefix test, and
    // atol skips the blanks after the label, so "VmRSS:   5120 kB" gives 5120.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + std::strlen(name));
    return 0;
}

std::string fleetText(int cameras)
{
    std::string text;
    char entry[512];
    for (int i = 0; i < cameras; ++i) {
        std::snprintf(entry, sizeof entry,
                      "[camera]\nserial = RT%08d\nmac = 00:1A:2C:00:%02X:%02X\nip = 10.1.%d.%d\nprotocols = onvif\n"
                      "sub-stream = H264 352x288 25\n\n",
                      i, i / 256, i % 256, i / 250, i % 250 + 1);
        text += entry;
    }
    return text;
}

// One RTSP session of the benchmark's client: blocking set-up, then read by poll().
struct Session {
    // in holds received bytes not yet parsed into whole interleaved packets, and frames counts
    // video frames seen.
    int fd = -1;
    std::string in;
    long frames = 0;
};

// Sends the request, then reads until the header end plus any Content-Length body has arrived. It
// returns true for 200 and also for 401, so the unauthenticated DESCRIBE that yields the nonce
// succeeds. reply may hold bytes past the message.
bool request(int fd, const std::string& text, std::string& reply)
{
    if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
        return false;
    reply.clear();
    char buffer[4096];
    size_t length = std::string::npos;
    while (true) {
        const size_t end = reply.find("\r\n\r\n");
        if (end != std::string::npos) {
            if (length == std::string::npos) {
                const size_t at = reply.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". The header is used only if it sits
                // before the blank line; otherwise the body length is 0.
                length = at != std::string::npos && at < end ? std::strtoul(reply.c_str() + at + 16, nullptr, 10) : 0;
            }
            // With the blank line at offset 100 and a length of 500, at least 604 bytes must be
            // buffered.
            if (reply.size() >= end + 4 + length)
                return reply.compare(0, 12, "RTSP/1.0 200") == 0 || reply.compare(0, 12, "RTSP/1.0 401") == 0;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0); // SO_RCVTIMEO bounds it
        if (n <= 0)
            return false;
        reply.append(buffer, static_cast<size_t>(n));
    }
}

// Returns the text after the first occurrence of name up to any of the stop characters, empty if
// name is absent, or the rest of the text if no stop follows.
std::string field(const std::string& text, const std::string& name, const std::string& stops)
{
    const size_t at = text.find(name);
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size();
    return text.substr(start, text.find_first_of(stops, start) - start);
}

// Steps, in order: DESCRIBE (answered 401 with a nonce), then DESCRIBE with Digest (must be 200),
// then SETUP of video on channels 0-1, which yields the session id, then SETUP of audio on 2-3 and
// PLAY under that id. On failure reply keeps the last answer for main's message.
bool setUp(Session& s, uint32_t ip, uint16_t port, const std::string& url, std::string& reply)
{
    s.fd = vx::netsdk::ConnectWithTimeout(ip, port, 5000);
    if (s.fd < 0)
        return false;
    ::fcntl(s.fd, F_SETFL, ::fcntl(s.fd, F_GETFL) & ~O_NONBLOCK); // set-up is blocking, bounded below
    timeval timeout{120, 0}; // a DESCRIBE waits for its loop to be encoded
    setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (!request(s.fd, "DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 1\r\n\r\n", reply))
        return false;
    const std::string nonce = field(reply, "nonce=\"", "\"");
    // Every request reuses the one nonce; only the method and uri change the response hash.
    auto authorization = [&](const std::string& method, const std::string& uri) {
        return "Authorization: Digest username=\"admin\", realm=\"camsim\", nonce=\"" + nonce + "\", uri=\"" + uri +
               "\", response=\"" + vx::camsim::RtspDigestResponse("admin", "739105", "camsim", nonce, method, uri) +
               "\"\r\n";
    };
    if (!request(s.fd, "DESCRIBE " + url + " RTSP/1.0\r\nCSeq: 2\r\n" + authorization("DESCRIBE", url) + "\r\n", reply) ||
        reply.compare(0, 12, "RTSP/1.0 200") != 0)
        return false;
    const std::string video = url + "/track1", audio = url + "/track2";
    if (!request(s.fd, "SETUP " + video + " RTSP/1.0\r\nCSeq: 3\r\n" + authorization("SETUP", video) +
                           "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n", reply))
        return false;
    // The Session value ends at ';' (before any timeout parameter) or at the line end.
    const std::string session = field(reply, "Session: ", ";\r");
    if (!request(s.fd, "SETUP " + audio + " RTSP/1.0\r\nCSeq: 4\r\n" + authorization("SETUP", audio) +
                           "Session: " + session + "\r\nTransport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n\r\n", reply) ||
        !request(s.fd, "PLAY " + url + " RTSP/1.0\r\nCSeq: 5\r\n" + authorization("PLAY", url) + "Session: " + session +
                           "\r\n\r\n", reply))
        return false;
    // Interleaved packets can follow the PLAY reply in the same read; they are kept so take() sees
    // them.
    s.in = reply.substr(reply.find("\r\n\r\n") + 4); // packets that came with the reply
    return true;
}

// Counts the video frames (RTP packets with the marker bit on channel 0) in what has arrived.
void take(Session& s)
{
    // Each interleaved frame is '$', a channel byte, a 16-bit big-endian length, then the RTP
    // packet. For 24 00 05 DC the channel is 0, the length 1500, and 1504 bytes are needed. An
    // incomplete tail stays in the buffer for the next append.
    size_t at = 0;
    while (s.in.size() - at >= 4 && s.in[at] == '$') {
        const size_t length = static_cast<uint8_t>(s.in[at + 2]) << 8 | static_cast<uint8_t>(s.in[at + 3]);
        if (s.in.size() - at < 4 + length)
            break;
        // The RTP header is 12 bytes; the high bit of its second byte (at + 5) is the marker,
        // which ends a video frame.
        if (s.in[at + 1] == 0 && length > 12 && (static_cast<uint8_t>(s.in[at + 5]) & 0x80))
            ++s.frames;
        at += 4 + length;
    }
    s.in.erase(0, at);
}

} // namespace

int main()
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    const char* wanted = std::getenv("BENCH_RTSP_SESSIONS");
    // A value atoi cannot read gives 0, raised to 1 session.
    const int sessions = wanted ? std::max(1, std::atoi(wanted)) : 250;
    char path[] = "/tmp/bench_camsim_rtsp_XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0)
        return 1;
    const std::string fleet = fleetText(sessions);
    const bool written = ::write(file, fleet.data(), fleet.size()) == static_cast<ssize_t>(fleet.size());
    ::close(file);
    vx::camsim::DaemonProcess daemon({"--fleet", path, "--duration", "900"});
    ::unlink(path);
    if (!written || daemon.address().empty()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    // The RTSP port from a camera's state, over the control channel.
    const std::string control = daemon.address();
    uint32_t ip = 0;
    // The control address has the form ip:port.
    vx::platform::ParseIpv4(control.substr(0, control.find(':')), ip);
    vx::camsim::ControlClient client;
    const std::string stateText =
        client.connect(ip, static_cast<uint16_t>(std::atoi(control.c_str() + control.find(':') + 1)))
            ? client.command("state RT00000000")
            : std::string();
    const std::string base = field(stateText, "onvif-stream-sub=", "\n");
    // The port is read only from camera RT00000000's stream URL. Every session uses that port, and
    // the URL path picks the camera.
    const uint16_t rtspPort = static_cast<uint16_t>(std::atoi(field(base, "127.0.0.1:", "/").c_str()));
    if (rtspPort == 0) {
        std::fprintf(stderr, "no stream address in the camera's state\n");
        return 1;
    }
    std::vector<Session> all(static_cast<size_t>(sessions));
    // The set-up runs one session after another, so this time includes each DESCRIBE's wait for
    // its loop to be encoded.
    const auto setupStart = Clock::now();
    for (int i = 0; i < sessions; ++i) {
        char url[128];
        std::snprintf(url, sizeof url, "rtsp://127.0.0.1:%u/RT%08d/sub", rtspPort, i);
        std::string reply;
        if (!setUp(all[static_cast<size_t>(i)], ip, rtspPort, url, reply)) {
            std::fprintf(stderr, "session %d could not be set up: %s\n", i, reply.substr(0, reply.find("\r\n")).c_str());
            return 1;
        }
    }
    const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    // fds[i] and all[i] refer to the same session.
    std::vector<pollfd> fds;
    for (Session& s : all)
        fds.push_back({s.fd, POLLIN, 0});
    // poll's 100 ms timeout lets the deadline be checked even when nothing arrives. Each readable
    // socket gets one non-blocking read of up to 64 KiB per pass.
    auto readFor = [&](double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        char buffer[64 * 1024];
        while (Clock::now() < end) {
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    all[i].in.append(buffer, static_cast<size_t>(n));
                    take(all[i]);
                }
            }
        }
    };
    readFor(2); // the sessions set up first have waited; their backlog goes first
    // Frames from the warm-up are not counted.
    for (Session& s : all)
        s.frames = 0;
    const double cpuBefore = cpuSecondsOf(daemon.pid());
    const auto start = Clock::now();
    readFor(MeasureSeconds);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSecondsOf(daemon.pid()) - cpuBefore;
    // least starts high so the first session's rate replaces it.
    double least = 1e9, sum = 0;
    for (const Session& s : all) {
        const double rate = static_cast<double>(s.frames) / wall;
        least = std::min(least, rate);
        sum += rate;
    }
    std::printf("RTSP sessions (sub stream H.264 352x288 25 fps, G.711, interleaved TCP): %d\n", sessions);
    std::printf("loops encoded and sessions set up: %.1f s\n", setupSeconds);
    // cpu / wall is the share of one core. For example, 5 s of CPU over 20 s is 25 % in all, or
    // 0.1 % per stream with 250 sessions.
    std::printf("simulator CPU: %.1f %% of a core in all, %.3f %% per stream\n", 100 * cpu / wall,
                100 * cpu / wall / sessions);
    std::printf("frames per second per session: least %.1f, mean %.1f (the loop's rate: 25)\n", least,
                sum / sessions);
    // VmRSS is in kB, so dividing by 1024 gives MB.
    std::printf("simulator resident memory: %.1f MB, threads: %ld\n",
                static_cast<double>(statusFieldOf(daemon.pid(), "VmRSS:")) / 1024, statusFieldOf(daemon.pid(), "Threads:"));
    for (Session& s : all)
        ::close(s.fd);
    daemon.stop();
    return 0;
}

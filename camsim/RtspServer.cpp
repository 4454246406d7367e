/*
 * Serves RTSP for all cameras on one listening socket. Each accepted socket gets a Connection
 * stored by descriptor, and a second map from a never-reused id to descriptor lets the library's
 * asynchronous callbacks find a connection that may have closed meanwhile. process cuts requests
 * out of the input buffer, and answer checks, authenticates and routes each one. A request whose
 * camera loops are still being encoded parks its connection until mediaArrived re-runs process.
 * Replies and RTP are appended to the connection's out buffer and flushed by writeOut, and
 * updateInterest keeps the epoll events in step with that buffer. tick drives each playing
 * RtspStreamer and closes dead or silent connections.
 */
#include "camsim/RtspServer.h"

#include "camsim/ReadyConnection.h"
#include "camsim/RtspAuth.h"
#include "camsim/RtspSdp.h"
#include "camsim/TextCodec.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::camsim {

using netsdk::UniqueFd;

struct RtspServer::Connection {
    UniqueFd fd;
    uint64_t id = 0;
    std::string in;
    // Bytes before outOffset are already sent; writeOut advances the offset and compacts or clears
    // the vector.
    std::vector<uint8_t> out;
    size_t outOffset = 0;
    bool parked = false; // a request waits for its camera's loops
    bool closeWhenFlushed = false;
    bool peerClosed = false;
    bool dead = false;
    // The epoll events last registered for the socket; onAccept registers EPOLLIN, so the initial
    // value matches it and updateInterest only calls modify on a change.
    uint32_t interest = EPOLLIN;
    // Tick count of the last received bytes; tick subtracts it unsigned, so a wrapped tick counter
    // still gives the elapsed time.
    uint32_t lastHeard = 0;
    std::string nonce; // of this connection's Digest challenges
    // The camera and stream the connection's requests name, and the loops asked for them.
    int camera = -1;
    int stream = -1;
    // Which camera and stream c.media was requested for; mediaFor reuses the cached state only for
    // this exact pair.
    int mediaCamera = -1;
    int mediaStream = -1;
    RtspMedia media;
    // Library callbacks still outstanding: 2 with AAC (video and audio), otherwise 1.
    int awaiting = 0;
    bool mediaFailed = false;
    bool requesting = false; // inside mediaFor: a loop that arrives at once resumes nothing
    // The session: set up by SETUP, played by PLAY.
    std::string session;
    std::string baseUrl; // the aggregate address, for RTP-Info
    std::optional<uint8_t> videoChannel;
    std::optional<uint8_t> audioChannel;
    RtspStreamer::Start videoStart;
    RtspStreamer::Start audioStart;
    // Exists only from the first PLAY until TEARDOWN; playingCount counts it and answerSetup
    // refuses new tracks while it exists.
    std::unique_ptr<RtspStreamer> streamer;

    size_t backlog() const { return out.size() - outOffset; }
};

namespace {

// Caps the bytes one readIn call takes, so one busy client bounds the work of a single readiness
// event.
constexpr size_t ReadBudget = 64 * 1024;
constexpr size_t MaxBuffered = 128 * 1024; // a request head and body, interleaved RTCP
constexpr const char* PublicMethods = "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER, SET_PARAMETER";

// Falls back to the unconverted bytes when GbkToUtf8 fails, so comparisons and credentials still
// use something.
std::string utf8(const std::string& gbk)
{
    std::string out;
    return GbkToUtf8(gbk, out) ? out : gbk;
}

// "interleaved=a-b" of a Transport header; the RTP channel a.
std::optional<uint8_t> interleavedChannel(const std::string& transport)
{
    // Example: "RTP/AVP/TCP;unicast;interleaved=4-5" gives 4. The 12 skips "interleaved=". 255 is
    // rejected because the reply announces a-(a+1) and both must fit in a byte.
    const size_t at = transport.find("interleaved=");
    if (at == std::string::npos)
        return std::nullopt;
    int channel = 0;
    if (std::sscanf(transport.c_str() + at + 12, "%d", &channel) != 1 || channel < 0 || channel > 254)
        return std::nullopt;
    return static_cast<uint8_t>(channel);
}

// Reads the encoder settings of the given stream; the caller only passes MainStream or SubStream.
VideoLoopSpec loopSpecOf(VirtualCamera& camera, size_t stream, uint32_t now)
{
    const VideoEncoderSettings& encoder = camera.state().onvif.encoders[stream];
    VideoLoopSpec spec;
    spec.codec = encoder.codec;
    spec.width = encoder.size.width;
    spec.height = encoder.size.height;
    spec.frameRate = encoder.frameRate;
    // A key frame every GOP frames, at most every 2 s, in a loop of about 4 s (whole GOPs), so
    // that a loop stays cheap to encode whatever the GOP setting.
    spec.keyInterval = std::clamp(encoder.govLength, 1, 2 * encoder.frameRate);
    // Example: 25 fps with govLength 50 gives keyInterval 50 and 50*max(1,(100+25)/50)=100 frames.
    // With govLength 30 it gives 30*((100+15)/30)=90 frames, 3.6 s. govLength 0 clamps to 1 and
    // gives 100 frames.
    spec.frames = spec.keyInterval * std::max(1, (4 * encoder.frameRate + spec.keyInterval / 2) / spec.keyInterval);
    spec.address = camera.state().ip;
    spec.clockStart = camera.clockSeconds(now);
    return spec;
}

} // namespace

// m_random supplies nonces, session ids, SDP session ids, SSRCs, and the start sequence numbers
// and timestamps.
RtspServer::RtspServer(netsdk::IoLoop& loop, std::recursive_mutex& lock, uint32_t listenIp, StreamLibrary& library,
                       Hooks hooks)
    : m_loop(loop), m_lock(lock), m_listenIp(listenIp), m_library(library), m_hooks(std::move(hooks)),
      m_random(std::random_device{}())
{
}

RtspServer::~RtspServer() { closeAll(); }

// Clearing the maps destroys the UniqueFds, which close the sockets; no loop call is made.
void RtspServer::closeAll()
{
    m_connections.clear();
    m_fdById.clear();
    m_listener.reset();
}

bool RtspServer::open()
{
    // Port 0 lets the system pick a free port, which LocalAddressOf reads back into m_port. The
    // descriptor is closed by hand on failure because m_listener does not own it yet.
    const int fd = netsdk::OpenTcpListener(m_listenIp, 0, 1024);
    uint32_t ip = 0;
    if (fd < 0 || !netsdk::LocalAddressOf(fd, ip, m_port)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_listener.reset(fd);
    m_loop.add(fd, EPOLLIN, [this](uint32_t) { onAccept(); });
    return true;
}

std::string RtspServer::randomHex(int digits)
{
    // Each 64-bit draw yields up to 16 digits, lowest nibble first; 32 digits take two draws.
    static const char* hex = "0123456789abcdef";
    std::string text;
    while (static_cast<int>(text.size()) < digits) {
        uint64_t bits = m_random();
        for (int i = 0; i < 16 && static_cast<int>(text.size()) < digits; ++i, bits >>= 4)
            text += hex[bits & 15];
    }
    return text;
}

// Runs as the loop's callback, so it takes the simulator lock itself.
void RtspServer::onAccept()
{
    std::lock_guard guard(m_lock);
    // At most 64 accepts per event; accept failing, including an empty queue, ends the loop.
    for (int i = 0; i < 64 && m_listener.valid(); ++i) {
        const int fd = accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Over the limit the socket is closed at once, and the loop keeps draining the queue.
        if (m_connections.size() >= MaxRtspConnections) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->fd.reset(fd);
        c->id = m_nextId++;
        c->lastHeard = vx::platform::GetTickCount();
        c->nonce = randomHex(32);
        // The callback captures the descriptor, not the Connection, so the lookup happens at event
        // time.
        m_loop.add(fd, EPOLLIN, [this, fd](uint32_t events) { onReady(fd, events); });
        // Ids only increase, so a late callback for a closed connection misses here even if its
        // descriptor number is reused.
        m_fdById[c->id] = fd;
        m_connections[fd] = std::move(c);
    }
}

void RtspServer::onReady(int fd, uint32_t events)
{
    ServeReadyConnection(*this, fd, events);
}

// Reads until the budget is spent, in reaches MaxBuffered, the socket would block, or the peer
// closes. Any other error marks the connection dead.
void RtspServer::readIn(Connection& c)
{
    char buffer[16 * 1024];
    size_t budget = ReadBudget;
    while (budget > 0 && c.in.size() < MaxBuffered) {
        const size_t room = std::min({sizeof buffer, budget, MaxBuffered - c.in.size()});
        const ssize_t n = recv(c.fd.get(), buffer, room, MSG_DONTWAIT);
        if (n == 0) {
            c.peerClosed = true;
            break;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                c.dead = true;
            break;
        }
        c.lastHeard = vx::platform::GetTickCount(); // requests and RTCP reports keep a session
        budget -= static_cast<size_t>(n);
        c.in.append(buffer, static_cast<size_t>(n));
    }
}

void RtspServer::process(Connection& c)
{
    while (!c.dead && !c.parked && !c.closeWhenFlushed && !c.in.empty()) {
        // Interleaved framing is '$', a channel byte and a 16-bit big-endian length. Bytes 0x00
        // 0x1C drop 4+28=32 bytes.
        if (c.in[0] == '$') { // the client's RTCP on an interleaved channel: taken, not read
            if (c.in.size() < 4)
                break;
            const size_t length = 4 + (static_cast<uint8_t>(c.in[2]) << 8 | static_cast<uint8_t>(c.in[3]));
            if (c.in.size() < length)
                break;
            c.in.erase(0, length);
            continue;
        }
        const size_t end = c.in.find("\r\n\r\n");
        // With no complete head, the connection waits for more bytes unless it already holds more
        // than MaxRtspHeadBytes, in which case it is dropped.
        if (end == std::string::npos || end > MaxRtspHeadBytes) {
            if (c.in.size() > MaxRtspHeadBytes)
                c.dead = true;
            break;
        }
        RtspRequest request;
        // The bad request stays unconsumed because the connection closes after the 400 is sent.
        if (!ParseRtspRequest(std::string_view(c.in).substr(0, end), request) ||
            request.contentLength > MaxRtspBodyBytes) {
            reply(c, 400, request);
            c.closeWhenFlushed = true;
            break;
        }
        // Waits until the whole body has arrived.
        if (c.in.size() < end + 4 + request.contentLength)
            break;
        // The request stays in in, so when mediaArrived resumes process, it is parsed and answered
        // again from the start.
        if (!answer(c, request)) {
            c.parked = true; // answered when the camera's loops are there
            break;
        }
        c.in.erase(0, end + 4 + request.contentLength);
    }
    // A peer that closed is only dropped once queued replies are gone.
    if (c.peerClosed && c.backlog() == 0)
        c.dead = true;
}

// Linear scan; only cameras with speaksOnvif match, and with duplicate serials the lowest index
// wins.
int RtspServer::cameraOf(const std::string& serial) const
{
    for (size_t i = 0; i < m_hooks.cameraCount(); ++i) {
        const CameraSpec& state = m_hooks.camera(i).state();
        if (state.speaksOnvif && utf8(state.serial) == serial)
            return static_cast<int>(i);
    }
    return -1;
}

// Checks run in a fixed order: known method, then target camera and stream, then online, then
// credentials, then session ownership, then the refuse fault, then per-method handling. Every
// return of true has queued a reply.
bool RtspServer::answer(Connection& c, const RtspRequest& request)
{
    if (request.method == "OPTIONS") {
        reply(c, 200, request, {{"Public", PublicMethods}});
        return true;
    }
    if (request.method != "DESCRIBE" && request.method != "SETUP" && request.method != "PLAY" &&
        request.method != "TEARDOWN" && request.method != "GET_PARAMETER" && request.method != "SET_PARAMETER") {
        reply(c, 501, request, {{"Public", PublicMethods}});
        return true;
    }
    // The camera the address names; a keep-alive or TEARDOWN on "*" is the session's camera.
    RtspTarget target;
    int camera = -1;
    int stream = -1;
    if (ParseRtspTarget(request.url, target)) {
        camera = cameraOf(target.serial);
        stream = target.stream == "main" ? static_cast<int>(MainStream)
                 : target.stream == "sub" ? static_cast<int>(SubStream) : -1;
    } else if (request.url == "*" && c.camera >= 0) {
        camera = c.camera;
        stream = c.stream;
    }
    if (camera < 0 || stream < 0) {
        reply(c, 404, request);
        return true;
    }
    VirtualCamera& cam = m_hooks.camera(static_cast<size_t>(camera));
    if (!cam.online()) {
        reply(c, 503, request);
        return true;
    }
    // The nonce stays fixed for the connection's lifetime, so a client's Digest answer to the
    // first challenge keeps working.
    if (!RtspAuthorized(request.authorization, request.method, utf8(cam.state().user), utf8(cam.state().password),
                        c.nonce)) {
        reply(c, 401, request,
              {{"WWW-Authenticate", RtspDigestChallenge(c.nonce)}, {"WWW-Authenticate", RtspBasicChallenge()}});
        return true;
    }
    if (!c.session.empty() && (camera != c.camera || stream != c.stream) &&
        (request.method == "SETUP" || request.method == "PLAY")) {
        reply(c, 459, request); // one session per connection, on one stream
        return true;
    }
    // Recorded for keep-alives and TEARDOWN too, so a later "*" request resolves to the latest
    // camera named.
    c.camera = camera;
    c.stream = stream;
    const Faults& faults = cam.state().faults;
    // The rtspRefuse fault leaves OPTIONS, keep-alives and TEARDOWN answered normally.
    if (faults.rtspRefuse && (request.method == "DESCRIBE" || request.method == "SETUP" || request.method == "PLAY")) {
        reply(c, 403, request);
        return true;
    }
    if (request.method == "GET_PARAMETER" || request.method == "SET_PARAMETER") {
        // A request without a Session header is accepted; a different one gets 454.
        if (!request.session.empty() && request.session != c.session)
            reply(c, 454, request);
        else
            reply(c, 200, request, c.session.empty() ? std::vector<std::pair<std::string, std::string>>{}
                                                      : std::vector<std::pair<std::string, std::string>>{
                                                            {"Session", c.session}});
        return true;
    }
    if (request.method == "TEARDOWN") {
        if (request.session.empty() || request.session != c.session) {
            reply(c, 454, request);
            return true;
        }
        reply(c, 200, request, {{"Session", c.session}});
        // The loops in c.media stay cached, so a new SETUP on the same stream needs no new
        // request.
        c.session.clear();
        c.streamer.reset();
        c.videoChannel.reset();
        c.audioChannel.reset();
        return true;
    }
    // Reached only by DESCRIBE, SETUP and PLAY.
    switch (mediaFor(c, static_cast<size_t>(camera), static_cast<size_t>(stream))) {
    case MediaState::Waiting:
        return false;
    case MediaState::Failed:
        reply(c, 503, request);
        return true;
    case MediaState::Ready:
        break;
    }
    if (request.method == "DESCRIBE")
        answerDescribe(c, request);
    else if (request.method == "SETUP")
        answerSetup(c, request, target.track);
    else
        answerPlay(c, request);
    return true;
}

// Repeated calls for the same pair return the cached outcome, so a Failed result stays for that
// pair on this connection until another pair is asked for.
RtspServer::MediaState RtspServer::mediaFor(Connection& c, size_t camera, size_t stream)
{
    if (c.mediaCamera == static_cast<int>(camera) && c.mediaStream == static_cast<int>(stream)) {
        if (c.awaiting > 0)
            return MediaState::Waiting;
        return c.mediaFailed ? MediaState::Failed : MediaState::Ready;
    }
    // The loops of the settings in force now: a session after a SetVideoEncoderConfiguration
    // gets the new picture (a session already set up keeps what it described).
    VirtualCamera& cam = m_hooks.camera(camera);
    c.mediaCamera = static_cast<int>(camera);
    c.mediaStream = static_cast<int>(stream);
    // Switching pairs drops the old loops; a running streamer keeps its own copy of RtspMedia.
    c.media = {};
    c.media.audio = cam.state().onvif.audio;
    c.mediaFailed = false;
    c.awaiting = c.media.audio == AudioCodec::Aac ? 2 : 1;
    if (c.media.audio == AudioCodec::Pcmu)
        c.media.pcmu = m_library.audio();
    const uint64_t id = c.id;
    // A callback that runs inside request() only decrements awaiting; the outcome is read below
    // instead of resuming process from within answer.
    c.requesting = true;
    m_library.request(loopSpecOf(cam, stream, vx::platform::GetTickCount()),
                      [this, id](std::shared_ptr<const VideoLoop> loop) {
                          // A connection closed before its loop arrived is looked up by id and the
                          // loop is discarded.
                          const auto fd = m_fdById.find(id);
                          if (fd == m_fdById.end())
                              return;
                          Connection& conn = *m_connections.at(fd->second);
                          conn.media.video = std::move(loop);
                          // A null loop means encoding failed; the flag only ever gets set here,
                          // so one failure fails the whole pair.
                          conn.mediaFailed |= !conn.media.video;
                          mediaArrived(id);
                      });
    if (c.media.audio == AudioCodec::Aac) {
        m_library.requestAac([this, id](std::shared_ptr<const AacLoop> loop) {
            const auto fd = m_fdById.find(id);
            if (fd == m_fdById.end())
                return;
            Connection& conn = *m_connections.at(fd->second);
            conn.media.aac = std::move(loop);
            conn.mediaFailed |= !conn.media.aac;
            mediaArrived(id);
        });
    }
    c.requesting = false;
    if (c.awaiting > 0)
        return MediaState::Waiting;
    return c.mediaFailed ? MediaState::Failed : MediaState::Ready;
}

void RtspServer::mediaArrived(uint64_t id)
{
    const auto found = m_fdById.find(id);
    if (found == m_fdById.end())
        return;
    const int fd = found->second;
    Connection& c = *m_connections.at(fd);
    // Resumes only when the last loop has arrived, mediaFor has returned, and a request is
    // actually parked.
    if (--c.awaiting > 0 || c.requesting || !c.parked)
        return;
    c.parked = false;
    process(c);
    if (!c.dead)
        updateInterest(c);
    // A connection whose handler is running is left for that handler to close.
    if (c.dead && fd != m_current)
        closeConnection(fd);
}

void RtspServer::answerDescribe(Connection& c, const RtspRequest& request)
{
    VirtualCamera& cam = m_hooks.camera(static_cast<size_t>(c.camera));
    char host[16];
    SdpInput input;
    input.video = c.media.video.get();
    input.audio = c.media.audio;
    input.aac = c.media.aac.get();
    input.host = vx::platform::FormatIpv4(m_listenIp, host);
    input.sessionName = utf8(cam.state().serial) + " " + StreamName(static_cast<size_t>(c.stream));
    // Shifted right so the id fits in 63 bits.
    input.sessionId = m_random() >> 1;
    input.unusable = cam.state().faults.rtspBadSdp;
    const std::string sdp = BuildSdp(input);
    std::string base = request.url;
    // The trailing '/' makes the relative track names resolve under the stream address:
    // .../SERIAL/main/ plus track1.
    if (base.empty() || base.back() != '/')
        base += '/';
    reply(c, 200, request, {{"Content-Base", base}, {"Content-Type", "application/sdp"}}, sdp);
}

void RtspServer::answerSetup(Connection& c, const RtspRequest& request, const std::string& track)
{
    // An empty track, the aggregate address, is set up as video.
    const bool audio = track == AudioTrackName;
    if (!track.empty() && track != VideoTrackName && !audio) {
        reply(c, 404, request);
        return;
    }
    if (audio && c.media.audio == AudioCodec::None) {
        reply(c, 404, request);
        return;
    }
    if (c.streamer) {
        reply(c, 455, request); // tracks are set up before PLAY
        return;
    }
    if (!request.session.empty() && request.session != c.session) {
        reply(c, 454, request);
        return;
    }
    // RTP over this connection only; a client offered UDP alone may try again with TCP (FFmpeg does).
    if (request.transport.find("RTP/AVP/TCP") == std::string::npos) {
        reply(c, 461, request);
        return;
    }
    // Without an interleaved parameter, video uses channels 0-1 and audio uses 2-3.
    const uint8_t channel = interleavedChannel(request.transport).value_or(audio ? 2 : 0);
    RtspStreamer::Start start{static_cast<uint32_t>(m_random()), static_cast<uint16_t>(m_random()),
                              static_cast<uint32_t>(m_random())};
    (audio ? c.audioChannel : c.videoChannel) = channel;
    (audio ? c.audioStart : c.videoStart) = start;
    if (c.session.empty()) {
        c.session = randomHex(16);
        RtspTarget target;
        ParseRtspTarget(request.url, target);
        std::string base = request.url.substr(0, request.url.find('?'));
        if (!target.track.empty())
            base = base.substr(0, base.rfind('/' + target.track));
        c.baseUrl = base;
    }
    char ssrc[16];
    // The SSRC is written as 8 uppercase hex digits, the same value the streamer puts in its
    // packets.
    std::snprintf(ssrc, sizeof ssrc, "%08X", start.ssrc);
    reply(c, 200, request,
          {{"Transport", "RTP/AVP/TCP;unicast;interleaved=" + std::to_string(channel) + "-" +
                             std::to_string(channel + 1) + ";ssrc=" + ssrc + ";mode=\"PLAY\""},
           {"Session", c.session + ";timeout=" + std::to_string(RtspSessionTimeoutMs / 1000)}});
}

void RtspServer::answerPlay(Connection& c, const RtspRequest& request)
{
    if (c.session.empty() || request.session != c.session) {
        reply(c, 454, request);
        return;
    }
    if (!c.videoChannel && !c.audioChannel) {
        reply(c, 455, request);
        return;
    }
    std::string rtpInfo;
    auto info = [&](const char* track, const RtspStreamer::Start& start) {
        rtpInfo += (rtpInfo.empty() ? "url=" : ",url=") + c.baseUrl + "/" + track +
                   ";seq=" + std::to_string(start.sequence) + ";rtptime=" + std::to_string(start.timestamp);
    };
    if (c.videoChannel)
        info(VideoTrackName, c.videoStart);
    if (c.audioChannel)
        info(AudioTrackName, c.audioStart);
    reply(c, 200, request, {{"Session", c.session}, {"Range", "npt=0.000-"}, {"RTP-Info", rtpInfo}});
    // A repeated PLAY is answered again but keeps the running streamer, so pacing does not
    // restart.
    if (!c.streamer) {
        const bool stall = m_hooks.camera(static_cast<size_t>(c.camera)).state().faults.rtspStall;
        c.streamer = std::make_unique<RtspStreamer>(c.media, c.videoChannel, c.audioChannel, c.videoStart,
                                                    c.audioStart, stall, vx::platform::GetTickCount());
    }
}

void RtspServer::reply(Connection& c, int status, const RtspRequest& request,
                       std::vector<std::pair<std::string, std::string>> headers, const std::string& body)
{
    // The reply echoes the request's CSeq and uses the body size as its content length; it is sent
    // right away when the socket allows.
    const std::string head = RtspReplyHead(status, request.cseq, headers, body.size());
    c.out.insert(c.out.end(), head.begin(), head.end());
    c.out.insert(c.out.end(), body.begin(), body.end());
    writeOut(c);
}

void RtspServer::writeOut(Connection& c)
{
    // Sends until the buffer is empty, the socket would block, or an error marks the connection
    // dead.
    while (c.backlog() > 0 && !c.dead) {
        const ssize_t n = ::send(c.fd.get(), c.out.data() + c.outOffset, c.backlog(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                c.dead = true;
            break;
        }
        c.outOffset += static_cast<size_t>(n);
    }
    if (c.backlog() == 0) {
        c.out.clear();
        c.outOffset = 0;
        if (c.closeWhenFlushed)
            c.dead = true;
    } else if (c.outOffset > c.out.size() / 2) {
        c.out.erase(c.out.begin(), c.out.begin() + static_cast<long>(c.outOffset));
        c.outOffset = 0;
    }
}

void RtspServer::updateInterest(Connection& c)
{
    uint32_t interest = 0;
    if (c.backlog() > 0)
        interest |= EPOLLOUT;
    // Reading stops while a request is parked or the connection is closing, so in cannot grow with
    // bytes that would not be processed.
    if (!c.parked && !c.closeWhenFlushed && !c.peerClosed)
        interest |= EPOLLIN;
    if (interest != c.interest) {
        c.interest = interest;
        m_loop.modify(c.fd.get(), interest);
    }
}

void RtspServer::closeConnection(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    // The id mapping is erased first so callbacks stop finding the connection. The loop forgets
    // the descriptor before the Connection's UniqueFd closes it.
    m_fdById.erase(found->second->id);
    m_loop.remove(fd);
    m_connections.erase(found);
}

void RtspServer::cameraLeft(size_t index)
{
    std::vector<int> doomed;
    for (auto& [fd, c] : m_connections) {
        if (c->camera != static_cast<int>(index))
            continue;
        c->dead = true;
        // The connection being handled right now is only marked; its handler closes it.
        if (fd != m_current)
            doomed.push_back(fd);
    }
    for (int fd : doomed)
        closeConnection(fd);
}

int RtspServer::playingCount(size_t index) const
{
    int count = 0;
    for (const auto& [fd, c] : m_connections)
        if (c->streamer && c->camera == static_cast<int>(index))
            ++count;
    return count;
}

void RtspServer::tick(uint32_t now)
{
    std::vector<int> doomed;
    for (auto& [fd, c] : m_connections) {
        if (c->streamer && !c->dead) {
            const size_t before = c->out.size();
            // With more than MaxRtspBacklog bytes unsent (2 MiB), the streamer is told the
            // connection is congested. The socket is written only when bytes were added.
            c->streamer->appendDue(now, c->backlog() > MaxRtspBacklog, c->out);
            if (c->out.size() != before) {
                writeOut(*c);
                if (!c->dead)
                    updateInterest(*c);
            }
        }
        // Closing happens after the loop because closeConnection erases from the map being walked.
        if (c->dead || now - c->lastHeard > RtspSessionTimeoutMs)
            doomed.push_back(fd);
    }
    for (int fd : doomed)
        closeConnection(fd);
}

} // namespace vx::camsim

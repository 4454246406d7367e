// Hostile or broken peers cost at most their own connection: a fake camera that misbehaves
// towards the SDK, and raw clients that misbehave towards the simulator, while a healthy
// session keeps working.

#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/Transport.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/Messages.h"
#include "sdk/netsdk/wire/StreamMessages.h"
#include "tests/netsdk/LabFixture.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace vx::netsdk::test {
namespace {

// Builds an empty frame, then writes the claimed payload length little-endian into the four bytes
// from offset 12, so the frame announces a payload it never carries; 0xFFFFFFF0 becomes F0 FF FF
// FF.
std::vector<uint8_t> header(uint16_t type, uint32_t length)
{
    std::vector<uint8_t> out;
    wire::AppendFrame(out, static_cast<wire::FrameType>(type), 0, {});
    for (int i = 0; i < 4; ++i)
        out[12 + i] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

// A complete frame around a default Challenge.
std::vector<uint8_t> challengeFrame()
{
    std::vector<uint8_t> out;
    wire::Challenge challenge;
    wire::AppendFrame(out, wire::FrameType::Challenge, 0, wire::Encode(challenge));
    return out;
}

struct Misbehaviour {
    const char* what;
    std::vector<uint8_t> bytes; // sent after the first bytes from the peer arrive
    bool trickle = false;       // one byte at a time, slowly, never completing
};

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Peers that never give a valid challenge: no camera answered.
std::vector<Misbehaviour> misbehaviours()
{
    // Dropping the last three bytes leaves a frame that never completes.
    std::vector<uint8_t> truncated = challengeFrame();
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> wrongLength = challengeFrame();
    // The header claims three bytes and exactly three payload bytes follow, too few for a real
    // challenge.
    wrongLength[12] = 3; // a challenge that claims 3 payload bytes
    wrongLength.resize(wire::FrameHeaderSize + 3);
    // Every entry fails before a valid challenge arrives; "early close" sends nothing at all.
    return {
        {"garbage", std::vector<uint8_t>(64, 0xEE)},
        {"huge length", header(0x0021, 0xFFFFFFF0u)},
        {"unknown frame type", header(0x7777, 0)},
        {"truncated frame then close", truncated},
        {"challenge with a wrong payload", wrongLength},
        {"early close", {}},
        {"slow trickle", challengeFrame(), true},
    };
}

// Peers that answer with a valid challenge and break the login afterwards.
std::vector<Misbehaviour> brokenLogins()
{
    // A complete login result frame, used whole nowhere; only its header and four bytes are kept
    // below.
    std::vector<uint8_t> result;
    wire::AppendFrame(result, wire::FrameType::LoginResult, 0, wire::Encode(wire::LoginResult{}));
    std::vector<uint8_t> shortResult = result;
    shortResult[12] = 4; // a login result that claims 4 payload bytes
    shortResult.resize(wire::FrameHeaderSize + 4);
    // Each case starts with a valid challenge, so the SDK proceeds to its login before the break.
    return {
        {"garbage after the challenge", challengeFrame() + std::vector<uint8_t>(64, 0xEE)},
        {"huge length after the challenge", challengeFrame() + header(0x0004, 0xFFFFFFF0u)},
        {"stream block instead of a login result", challengeFrame() + header(0x0303, 0)},
        {"login result with a wrong payload", challengeFrame() + shortResult},
        {"close after the challenge", challengeFrame()},
    };
}

// A fake camera on a loopback port: accepts one connection and misbehaves on it.
class FakeCamera final {
public:
    explicit FakeCamera(Misbehaviour behaviour) : m_behaviour(std::move(behaviour))
    {
        m_listener.reset(OpenTcpListener(0x7F000001, 0, 4));
        uint32_t ip = 0;
        LocalAddressOf(m_listener.get(), ip, m_port);
        m_thread = std::thread([this] { run(); });
    }
    // Setting m_stop ends the trickle and hold loops; join waits for the thread before the members
    // go away.
    ~FakeCamera()
    {
        m_stop = true;
        m_thread.join();
    }
    uint16_t port() const { return m_port; }

private:
    void run()
    {
        // Waits up to 5 s for the SDK to connect; otherwise the thread just ends.
        pollfd p{m_listener.get(), POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return;
        UniqueFd fd(accept(m_listener.get(), nullptr, nullptr));
        uint8_t hello[64];
        pollfd h{fd.get(), POLLIN, 0};
        // The misbehaviour starts only after the peer's first bytes arrive, as the bytes field
        // requires.
        if (poll(&h, 1, 5000) != 1 || recv(fd.get(), hello, sizeof hello, 0) <= 0)
            return;
        if (m_behaviour.trickle) {
            // Stops one byte short, so the trickled frame never completes, with 30 ms between
            // bytes.
            for (size_t i = 0; i + 1 < m_behaviour.bytes.size() && !m_stop; ++i) {
                send(fd.get(), &m_behaviour.bytes[i], 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        } else if (!m_behaviour.bytes.empty()) {
            send(fd.get(), m_behaviour.bytes.data(), m_behaviour.bytes.size(), MSG_NOSIGNAL);
        }
        // Keep the connection open a while unless the SDK closes it.
        for (int i = 0; i < 200 && !m_stop; ++i) {
            // Holds the connection for up to 200 polls of 10 ms, about 2 s, and returns early when
            // recv reports an orderly close.
            uint8_t b[256];
            pollfd q{fd.get(), POLLIN, 0};
            if (poll(&q, 1, 10) == 1 && recv(fd.get(), b, sizeof b, MSG_DONTWAIT) == 0)
                return;
        }
    }

    Misbehaviour m_behaviour;
    UniqueFd m_listener;
    uint16_t m_port = 0;
    // Atomic because the destructor sets it on another thread while run reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class BadPeerTest : public LabTest {};

TEST_F(BadPeerTest, BrokenCameraFailsItsOwnLoginOnly)
{
    // Direct mode: the SDK talks to the fake cameras on 127.0.0.1 itself.
    vx::platform::SetNetGuardLoopbackOnly(true);
    // Shrinks the time scale so the SDK's waits on each bad peer pass quickly.
    vx::platform::SetTimeScale(0.02);
    ASSERT_EQ(IP_NET_DVR_Init(), 0);
    events.attach();
    // Each peer must fail the login call itself with UNREACHABLE; the fake is destroyed at the end
    // of the iteration, joining its thread.
    for (const Misbehaviour& m : misbehaviours()) {
        FakeCamera fake(m);
        EXPECT_EQ(IP_NET_DVR_Login("127.0.0.1", fake.port(), "admin", "739105", nullptr), IP_NET_DVR_ERR_UNREACHABLE)
            << m.what;
    }
    // Failed logins must not leave status events behind.
    EXPECT_TRUE(events.statuses().empty());
    for (const Misbehaviour& m : brokenLogins()) {
        FakeCamera fake(m);
        // After a valid challenge the login call returns a handle, and the failure then arrives as
        // a status event for that handle.
        const int handle = IP_NET_DVR_Login("127.0.0.1", fake.port(), "admin", "739105", nullptr);
        ASSERT_GT(handle, 0) << m.what;
        EXPECT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_UNREACHABLE) << m.what;
        IP_NET_DVR_Logout(handle);
    }
}

TEST_F(BadPeerTest, HostileClientsOfTheSimulatorDoNotDisturbASession)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(ParseHostPort(sim->labAddress(), ip, port));
    std::vector<UniqueFd> clients;
    // One raw client per misbehaviour; a trickle case sends only its first byte, and every socket
    // stays open in clients until the end.
    for (const Misbehaviour& m : misbehaviours()) {
        UniqueFd fd(ConnectWithTimeout(ip, port, 2000));
        ASSERT_TRUE(fd.valid()) << m.what;
        if (!m.bytes.empty())
            send(fd.get(), m.bytes.data(), m.trickle ? 1 : m.bytes.size(), MSG_NOSIGNAL);
        clients.push_back(std::move(fd));
    }
    // Garbage datagrams on the discovery port as well.
    UniqueFd udp(OpenUdpSocket(0x7F000001, 0, false, false));
    // Fifty 900-byte datagrams of filler go to the same port.
    const std::vector<uint8_t> junk(900, 0x41);
    for (int i = 0; i < 50; ++i)
        SendDatagram(udp.get(), ip, port, junk);

    // The healthy session must still get each reply; waitReplies is given the running total.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM"), 0);
        EXPECT_TRUE(events.waitReplies(handle, 1012, static_cast<size_t>(i + 1)));
    }
    // Discovery through the simulator must keep working as well.
    EXPECT_EQ(searchOn("192.168.1.3", 1), 1);
    // The simulator has closed the connections that broke the protocol.
    int closed = 0;
    for (const UniqueFd& fd : clients) {
        uint8_t b[64];
        pollfd p{fd.get(), POLLIN, 0};
        // Closed means readable with recv returning 0; not every case breaks the protocol, so only
        // four of the seven must be closed.
        closed += poll(&p, 1, 2000) == 1 && recv(fd.get(), b, sizeof b, MSG_DONTWAIT) == 0;
    }
    EXPECT_GE(closed, 4);
}

// Logs in over a raw socket, as the SDK would, and returns the connection.
UniqueFd rawLogin(uint32_t ip, uint16_t port, uint32_t cameraIp)
{
    // Sends a Hello naming the camera, waits for the first complete frame, decodes it as the
    // challenge and sends the login request; the login result is left unread for the caller.
    UniqueFd fd(ConnectWithTimeout(ip, port, 2000));
    std::vector<uint8_t> out;
    wire::Hello hello;
    hello.targetAddress = cameraIp;
    hello.targetPort = 8000;
    wire::AppendFrame(out, wire::FrameType::Hello, 0, wire::Encode(hello));
    send(fd.get(), out.data(), out.size(), MSG_NOSIGNAL);
    wire::FrameReader reader;
    wire::Frame frame;
    uint8_t buffer[4096];
    // Each read waits up to 5 s; a timeout, close or undecodable challenge yields an empty
    // descriptor.
    while (reader.next(frame) != wire::FrameReader::Result::Frame) {
        pollfd p{fd.get(), POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return {};
        const ssize_t n = recv(fd.get(), buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        reader.append(buffer, static_cast<size_t>(n));
    }
    wire::Challenge challenge;
    if (!wire::Decode(frame.payload, challenge))
        return {};
    wire::LoginRequest login;
    login.userName = "admin";
    login.digest = wire::LoginDigest(challenge.nonce, login.clientNonce, "admin", "739105");
    out.clear();
    wire::AppendFrame(out, wire::FrameType::LoginRequest, 0, wire::Encode(login));
    send(fd.get(), out.data(), out.size(), MSG_NOSIGNAL);
    return fd;
}

TEST_F(BadPeerTest, AClientThatNeverReadsIsDroppedWithoutStallingOthers)
{
    // Nearer real time than the other tests: the keep-alive window (30 s nominal) must stay
    // wider than a sanitizer's slowness, or the check would measure the build, not the flood.
    startLab(NumberedLabFleet(2), 0.2);
    const int handle = loginTo(1);
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(ParseHostPort(sim->labAddress(), ip, port));
    // Logs in to camera 0 directly, while the SDK session uses camera 1.
    UniqueFd greedy = rawLogin(ip, port, 0xC0A8010B); // 192.168.1.11, camera 0
    ASSERT_TRUE(greedy.valid());
    // Requests without ever reading a reply, until the simulator gives up on the connection.
    std::vector<uint8_t> batch;
    // A thousand requests in one buffer, sent as a whole in each round.
    for (int i = 0; i < 1000; ++i)
        wire::AppendFrame(batch, wire::FrameType::Request, 0,
                          wire::Encode(wire::Request{1012, wire::CallKind::SystemControl, "RESPONSE_PARAM"}));
    bool dropped = false;
    // At most 2000 rounds of 50 ms polls, about 100 s, before giving up.
    for (int round = 0; round < 2000 && !dropped; ++round) {
        pollfd p{greedy.get(), POLLOUT, 0};
        // An error or hangup on the socket means it was dropped; otherwise a non-blocking send
        // that fails for any reason except a full buffer counts as dropped too.
        if (poll(&p, 1, 50) == 1 && (p.revents & (POLLERR | POLLHUP)))
            dropped = true;
        else if (p.revents & POLLOUT)
            dropped = send(greedy.get(), batch.data(), batch.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                      errno != EAGAIN && errno != EWOULDBLOCK;
        // Every 50 rounds the SDK session must get its reply: round 0 expects 1 in total, round
        // 100 expects 3.
        if (round % 50 == 0) {
            ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM"), 0);
            EXPECT_TRUE(events.waitReplies(handle, 1012, static_cast<size_t>(round / 50 + 1))) << round;
        }
    }
    EXPECT_TRUE(dropped);
}

TEST_F(BadPeerTest, ManyRequestsInOneSegmentAreAllAnsweredInOrder)
{
    startLab(NumberedLabFleet(1));
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(ParseHostPort(sim->labAddress(), ip, port));
    UniqueFd fd = rawLogin(ip, port, 0xC0A8010B);
    ASSERT_TRUE(fd.valid());
    std::vector<uint8_t> batch;
    // Alternates codes, 1026 for even i and 1012 for odd, so order can be checked.
    for (int i = 0; i < 300; ++i)
        wire::AppendFrame(batch, wire::FrameType::Request, 0,
                          wire::Encode(wire::Request{i % 2 ? 1012 : 1026, wire::CallKind::SystemControl, ""}));
    // All 300 frames go out in one send call.
    ASSERT_EQ(send(fd.get(), batch.data(), batch.size(), MSG_NOSIGNAL), static_cast<ssize_t>(batch.size()));
    // Nothing more is sent: the answers must not wait for further bytes to arrive.
    wire::FrameReader reader;
    std::vector<int> codes;
    uint8_t buffer[16384];
    while (codes.size() < 300) {
        pollfd p{fd.get(), POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            break;
        // Reads no more than the reader has room for, so append never exceeds its buffer.
        const ssize_t n = recv(fd.get(), buffer, std::min(sizeof buffer, reader.room()), 0);
        if (n <= 0)
            break;
        reader.append(buffer, static_cast<size_t>(n));
        wire::Frame frame;
        // Drains every complete frame; anything that is not a decodable Reply, such as the login
        // result, is skipped.
        while (reader.next(frame) == wire::FrameReader::Result::Frame) {
            wire::Reply reply;
            if (frame.type == wire::FrameType::Reply && wire::Decode(frame.payload, reply))
                codes.push_back(static_cast<int>(reply.replyCode));
        }
    }
    ASSERT_EQ(codes.size(), 300u);
    for (size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(codes[i], i % 2 ? 1012 : 1026) << i;
}

TEST_F(BadPeerTest, MalformedUploadsAndStreamRequestsCostOnlyTheirConnection)
{
    startLab(NumberedLabFleet(2));
    const int handle = loginTo(1);
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(ParseHostPort(sim->labAddress(), ip, port));
    // Announces file 1, a config file named x.xml of the given size.
    auto begin = [](uint32_t size) {
        std::vector<uint8_t> out;
        wire::AppendFrame(out, wire::FrameType::FileBegin, 0,
                          wire::Encode(wire::FileBegin{1, wire::FileKind::Config, size, "x.xml"}));
        return out;
    };
    auto chunk = [](uint32_t offset, uint32_t size) {
        std::vector<uint8_t> out;
        // The returned span covers the chunk payload inside out, filled with 0x41.
        std::span<uint8_t> data = wire::AppendFileChunkFrame(out, 1, offset, size);
        std::fill(data.begin(), data.end(), 0x41);
        return out;
    };
    std::vector<uint8_t> open;
    wire::AppendFrame(open, wire::FrameType::StreamOpen, 0, wire::Encode(wire::StreamOpen{1, 0, 1}));
    std::vector<uint8_t> zeroSize = begin(10);
    // Clears the byte at header + 8, turning the announced size 10 into 0.
    zeroSize[wire::FrameHeaderSize + 8] = 0; // a file of 0 bytes
    // Each case gets its own fresh raw login to camera 0.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"chunk out of order", begin(100) + chunk(50, 10)},
        {"chunk beyond the announced size", begin(100) + chunk(0, 101)},
        {"announcement of an empty file", zeroSize},
        {"chunk frame longer than its limit", header(0x0103, wire::MaxFileChunkSize + 1)},
        {"stream opened twice", open + open},
        {"stream block sent to the camera", header(0x0303, 20) + std::vector<uint8_t>(20, 0)},
    };
    for (const auto& [what, bytes] : cases) {
        UniqueFd fd = rawLogin(ip, port, 0xC0A8010B); // camera 0
        ASSERT_TRUE(fd.valid()) << what;
        send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // The simulator closes the connection (whatever it sent before).
        bool closed = false;
        uint8_t buffer[4096];
        // Polls up to 100 times for 50 ms, about 5 s; any data the simulator sent first is read
        // and dropped until recv reports the close.
        for (int i = 0; i < 100 && !closed; ++i) {
            pollfd p{fd.get(), POLLIN, 0};
            if (poll(&p, 1, 50) == 1)
                closed = recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
        }
        EXPECT_TRUE(closed) << what;
    }
    ASSERT_EQ(IP_NET_DVR_SystemControl(handle, 1012, 0, "RESPONSE_PARAM"), 0);
    EXPECT_TRUE(events.waitReplies(handle, 1012));
    // None of the rejected uploads may leave a config file on camera 0.
    EXPECT_FALSE(camera(0).configFile.has_value());
}

} // namespace
} // namespace vx::netsdk::test

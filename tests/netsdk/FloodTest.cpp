// Peers that try to make the other side hold memory or stall its I/O thread: a camera that
// floods keep-alives and never reads, clients of the simulator that announce large frames
// before any login, and documents nested thousands deep. Each costs only its own connection
// or document; the assertions are on what is dropped or refused, never on time.

#include "platform/Clock.h"
#include "platform/DocumentBounds.h"
#include "platform/NetGuard.h"
#include "sdk/netsdk/EventDispatcher.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/Transport.h"
#include "sdk/netsdk/wire/Frame.h"
#include "sdk/netsdk/wire/Messages.h"
#include "tests/netsdk/LabFixture.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace vx::netsdk::test {
namespace {

// Reads from fd until the reader holds a whole frame; false on close, error or 5 s of silence.
bool readFrame(int fd, wire::FrameReader& reader, wire::Frame& frame)
{
    uint8_t buffer[512];
    while (reader.next(frame) != wire::FrameReader::Result::Frame) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return false;
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, reader.room()), 0);
        if (n <= 0 || !reader.append(buffer, static_cast<size_t>(n)))
            return false;
    }
    return true;
}

void sendFrame(int fd, wire::FrameType type, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out;
    wire::AppendFrame(out, type, 0, payload);
    send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

// A camera on a loopback port that accepts the login and then runs its flood on the
// connection (until the flood returns or the test ends).
class FakeCamera final {
public:
    using Flood = std::function<void(int fd, const std::atomic<bool>& stop)>;

    explicit FakeCamera(Flood flood) : m_flood(std::move(flood))
    {
        m_listener.reset(OpenTcpListener(0x7F000001, 0, 4));
        // Small socket buffers (inherited by the accepted socket): what the SDK sends backs up
        // in its own queue, and what the camera sends reaches the SDK before send() returns.
        const int small = 4096;
        setsockopt(m_listener.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        setsockopt(m_listener.get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        uint32_t ip = 0;
        LocalAddressOf(m_listener.get(), ip, m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeCamera()
    {
        m_stop = true;
        m_thread.join();
    }
    uint16_t port() const { return m_port; }

private:
    void run()
    {
        pollfd p{m_listener.get(), POLLIN, 0};
        if (poll(&p, 1, 5000) != 1)
            return;
        UniqueFd fd(accept(m_listener.get(), nullptr, nullptr));
        wire::FrameReader reader;
        wire::Frame frame;
        if (!readFrame(fd.get(), reader, frame) || frame.type != wire::FrameType::Hello)
            return;
        sendFrame(fd.get(), wire::FrameType::Challenge, wire::Encode(wire::Challenge{}));
        if (!readFrame(fd.get(), reader, frame) || frame.type != wire::FrameType::LoginRequest)
            return;
        wire::LoginResult accepted;
        accepted.status = wire::LoginStatus::Accepted;
        accepted.idleTimeoutMs = 60000;
        sendFrame(fd.get(), wire::FrameType::LoginResult, wire::Encode(accepted));
        m_flood(fd.get(), m_stop);
    }

    Flood m_flood;
    UniqueFd m_listener;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Sends `bytes` over and over, as fast as the connection takes them, until `total` bytes have
// gone; false when the SDK closed the connection first.
bool sendRepeatedly(int fd, const std::vector<uint8_t>& bytes, size_t total, const std::atomic<bool>& stop)
{
    size_t sent = 0;
    while (!stop && sent < total) {
        pollfd q{fd, POLLOUT, 0};
        if (poll(&q, 1, 100) != 1)
            continue;
        const size_t at = sent % bytes.size(); // a partial send continues where it stopped
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return true;
}

class FloodTest : public LabTest {};

TEST_F(FloodTest, ACameraFloodingKeepAlivesWithoutReadingLosesItsSession)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    vx::platform::SetTimeScale(1.0); // the link-loss window must not end the session instead
    ASSERT_EQ(IP_NET_DVR_Init(), 0);
    events.attach();
    // Keep-alives as fast as the connection takes them, never reading the answers.
    std::atomic<bool> closedBySdk{false};
    FakeCamera camera([&closedBySdk](int fd, const std::atomic<bool>& stop) {
        std::vector<uint8_t> batch;
        for (int i = 0; i < 4096; ++i)
            wire::AppendFrame(batch, wire::FrameType::KeepAlive, 0, {});
        closedBySdk = !sendRepeatedly(fd, batch, 128u << 20, stop);
    });
    const int handle = IP_NET_DVR_Login("127.0.0.1", camera.port(), "admin", "739105", nullptr);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_OK);
    EXPECT_EQ(events.waitStatus(handle, {IP_NET_DVR_EVENT_SESSION_LOST}, 60000), IP_NET_DVR_EVENT_SESSION_LOST);
    EXPECT_TRUE(Eventually([&] { return closedBySdk.load(); }, 10000));
    IP_NET_DVR_Logout(handle);
}

TEST_F(FloodTest, UnrequestedLargeRepliesWaitingForABusyCallbackAreBoundedInBytes)
{
    vx::platform::SetNetGuardLoopbackOnly(true);
    vx::platform::SetTimeScale(1.0);
    ASSERT_EQ(IP_NET_DVR_Init(), 0);
    events.attach();
    // The reply callback is busy until the camera knows the SDK has read the whole flood.
    std::atomic<bool> floodRead{false};
    events.onReply = [&floodRead](const ReplyRecord&) {
        for (int i = 0; i < 30000 && !floodRead; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    constexpr int Replies = 300;
    FakeCamera camera([&floodRead](int fd, const std::atomic<bool>& stop) {
        std::vector<uint8_t> reply;
        wire::AppendFrame(reply, wire::FrameType::Reply, 0,
                          wire::Encode(wire::Reply{1012, std::string(wire::MaxDocumentBytes, 'r')}));
        if (!sendRepeatedly(fd, reply, reply.size() * Replies, stop))
            return;
        // The SDK answers this keep-alive once it has taken every frame before it.
        sendFrame(fd, wire::FrameType::KeepAlive, {});
        wire::FrameReader reader;
        wire::Frame frame;
        while (!stop && readFrame(fd, reader, frame))
            if (frame.type == wire::FrameType::KeepAliveAck) {
                floodRead = true;
                return; // and the connection closes: event 6 follows the queued replies
            }
    });
    const int handle = IP_NET_DVR_Login("127.0.0.1", camera.port(), "admin", "739105", nullptr);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(events.waitStatus(handle, {2, 4, 5, 31}), IP_NET_DVR_EVENT_LOGIN_OK);
    ASSERT_EQ(events.waitStatus(handle, {IP_NET_DVR_EVENT_SESSION_LOST}, 60000), IP_NET_DVR_EVENT_SESSION_LOST);
    EXPECT_TRUE(floodRead);
    // One reply in the callback, the rest what fits the handle's byte bound.
    const size_t delivered = events.repliesFor(handle, 1012).size();
    EXPECT_GE(delivered, 2u);
    EXPECT_LE(delivered, 1 + MaxQueuedBytesPerHandle / wire::MaxDocumentBytes);
    IP_NET_DVR_Logout(handle);
}

std::vector<uint8_t> header(wire::FrameType type, uint32_t length)
{
    std::vector<uint8_t> out;
    wire::AppendFrame(out, type, 0, {});
    for (int i = 0; i < 4; ++i)
        out[12 + i] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

TEST_F(FloodTest, TheSimulatorClosesClientsThatAnnounceLargeFramesBeforeALogin)
{
    // Real time: the login stage (30 s) must not be what closes them.
    startLab(NumberedLabFleet(1), 1.0);
    uint32_t ip = 0;
    uint16_t port = 0;
    ASSERT_TRUE(ParseHostPort(sim->labAddress(), ip, port));
    std::vector<uint8_t> hello;
    wire::Hello target;
    target.targetAddress = 0xC0A8010B; // 192.168.1.11, camera 0
    target.targetPort = 8000;
    wire::AppendFrame(hello, wire::FrameType::Hello, 0, wire::Encode(target));
    auto withPayload = [](std::vector<uint8_t> bytes, size_t n) {
        bytes.resize(bytes.size() + n, 0x41);
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"control answer of 512 KiB", withPayload(header(wire::FrameType::ControlAnswer, 512 * 1024), 4096)},
        {"file chunk of 256 KiB", withPayload(header(wire::FrameType::FileChunk, 256 * 1024), 4096)},
        {"stream block of 512 KiB", header(wire::FrameType::StreamBlock, 512 * 1024)},
        {"request before the hello", header(wire::FrameType::Request, 60000)},
        {"file chunk after the hello", [&] {
             std::vector<uint8_t> bytes = hello;
             const std::vector<uint8_t> chunk = header(wire::FrameType::FileChunk, 256 * 1024);
             bytes.insert(bytes.end(), chunk.begin(), chunk.end());
             return bytes;
         }()},
        {"lab information sent to the simulator", header(wire::FrameType::LabInfo, 60000)},
    };
    for (const auto& c : cases) {
        UniqueFd fd(ConnectWithTimeout(ip, port, 2000));
        ASSERT_TRUE(fd.valid()) << c.what;
        send(fd.get(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
        bool closed = false;
        uint8_t buffer[4096];
        for (int i = 0; i < 100 && !closed; ++i) {
            pollfd p{fd.get(), POLLIN, 0};
            if (poll(&p, 1, 50) == 1)
                closed = recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
        }
        EXPECT_TRUE(closed) << c.what;
    }
    // A login still works.
    events.attach();
    loginTo(0);
}

std::string nestedDocument(size_t depth)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "<a>";
    for (size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

TEST_F(FloodTest, TheSimulatorRefusesDeepOrOversizedDocumentsUnparsed)
{
    startLab(NumberedLabFleet(1));
    const int handle = loginTo(0);
    const struct {
        const char* what;
        int code;
        std::string text;
        const char* reason;
    } cases[] = {
        {"nested 4000 deep (any document taken)", 224, nestedDocument(4000), "nested deeper"},
        {"nested one level too deep", 224, nestedDocument(vx::platform::MaxDocumentDepth + 1), "nested deeper"},
        {"larger than a configuration document", 224, "<Big A=\"" + std::string(40000, 'x') + "\" />", "larger than"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(IP_NET_DVR_SetDVRConfig(handle, c.code, 0, c.text.c_str(), static_cast<int>(c.text.size()) + 1), 0)
            << c.what;
        ++sent;
        ASSERT_TRUE(events.waitReplies(handle, c.code, sent)) << c.what;
        EXPECT_TRUE(events.repliesFor(handle, c.code).back().refused()) << c.what;
        const camsim::CameraSnapshot state = camera(0);
        ASSERT_FALSE(state.documents.empty());
        EXPECT_NE(state.documents.back().reason.find(c.reason), std::string::npos)
            << c.what << ": " << state.documents.back().reason;
    }
    // Nesting at the limit is still a document.
    const std::string deepest = nestedDocument(vx::platform::MaxDocumentDepth);
    ASSERT_EQ(IP_NET_DVR_SetDVRConfig(handle, 224, 0, deepest.c_str(), static_cast<int>(deepest.size()) + 1), 0);
    ASSERT_TRUE(events.waitReplies(handle, 224, sent + 1));
    EXPECT_FALSE(events.repliesFor(handle, 224).back().refused());
}

} // namespace
} // namespace vx::netsdk::test

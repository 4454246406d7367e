// The player's RTSP input without a camera: the log filter that keeps accounts out of FFmpeg's
// lines, the address checks and the loopback guard, the reconnection pace, and the reader
// against small loopback servers (one that asks for the account, one that never answers, a
// port that refuses): the account reaches the session and no log line, a stream that never
// starts ends with no picture, and a stop never waits for FFmpeg.

#include "platform/NetGuard.h"
#include "sdk/player/FfmpegLog.h"
#include "sdk/player/Player.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/RtspAddress.h"
#include "sdk/player/RtspReaderTable.h"
#include "sdk/player/VideoTarget.h"
#include "onvif/LoopbackHttpServer.h"
#include "support/RefusingPort.h"
#include "netsdk/SdkEvents.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace vx::player::test {
namespace {

using netsdk::test::Eventually;

// What the filtered callback wrote, for the tests that read FFmpeg's own lines.
std::mutex g_linesLock;
std::vector<std::string> g_lines;
void CaptureLine(const std::string& line)
{
    std::lock_guard guard(g_linesLock);
    g_lines.push_back(line);
}

class CapturedLog {
public:
    explicit CapturedLog(int level)
        : m_level((InstallFilteredLog(), av_log_get_level()))
    {
        {
            std::lock_guard guard(g_linesLock);
            g_lines.clear();
        }
        SetLogSink(CaptureLine);
        av_log_set_level(level);
    }
    ~CapturedLog()
    {
        av_log_set_level(m_level);
        SetLogSink(nullptr);
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard guard(g_linesLock);
        return g_lines;
    }

private:
    int m_level;
};

class GuardOn {
public:
    GuardOn() : m_was(platform::NetGuardLoopbackOnly()) { platform::SetNetGuardLoopbackOnly(true); }
    ~GuardOn() { platform::SetNetGuardLoopbackOnly(m_was); }

private:
    bool m_was;
};

TEST(RtspLogFilterTest, RemovesTheAccountFromEveryLine)
{
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"Opening rtsp://admin:739105@127.0.0.1:8554/VX1/main\n", "Opening rtsp://127.0.0.1:8554/VX1/main\n"},
        {"rtsp://admin@127.0.0.1/x", "rtsp://127.0.0.1/x"},
        // A password with characters the URL should have encoded: everything to the last '@'.
        {"url 'rtsp://admin:p@ss/w:rd@127.0.0.1:554/a' failed", "url 'rtsp://127.0.0.1:554/a' failed"},
        {"two rtsp://a:b@127.0.0.1/1 and http://c:d@127.0.0.2/2 end", "two rtsp://127.0.0.1/1 and http://127.0.0.2/2 end"},
        {"<rtsp://u:p@127.0.0.1>", "<rtsp://127.0.0.1>"},
        {"no address here: 404 Not Found", "no address here: 404 Not Found"},
        {"rtsp://127.0.0.1:554/path", "rtsp://127.0.0.1:554/path"},
        // Basic carries Base64(user:password); Digest carries the user name.
        {"DESCRIBE rtsp://127.0.0.1/a RTSP/1.0\r\nAuthorization: Basic YWRtaW46NzM5MTA1\r\nCSeq: 3\r\n",
         "DESCRIBE rtsp://127.0.0.1/a RTSP/1.0\r\nAuthorization: (removed)\r\nCSeq: 3\r\n"},
        {"authorization: Digest username=\"admin\", response=\"abc\"\n", "authorization: (removed)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveCredentials(c.line), c.expected) << c.line;
}

TEST(RtspLogFilterTest, TheInstalledCallbackFiltersFfmpegsOwnLinesAndKeepsItsLevel)
{
    CapturedLog log(AV_LOG_WARNING);
    av_log(nullptr, AV_LOG_ERROR, "could not open %s\n", "rtsp://admin:739105@127.0.0.1:8554/VX1/main");
    av_log(nullptr, AV_LOG_DEBUG, "below the level: %s\n", "shown never");
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "could not open rtsp://127.0.0.1:8554/VX1/main\n");
}

TEST(RtspAddressTest, HostsAndTheLoopbackGuard)
{
    const struct {
        const char* url;
        const char* host;
        bool allowedUnderGuard;
    } cases[] = {
        {"rtsp://127.0.0.1:8554/VX1/main", "127.0.0.1", true},
        {"rtsp://admin:739105@127.0.0.1:8554/VX1/sub", "127.0.0.1", true},
        {"rtsp://user:p@ss@127.3.4.5/a", "127.3.4.5", true},
        {"rtsp://127.0.0.1", "127.0.0.1", true},
        {"rtsp://192.168.1.64:554/main", "192.168.1.64", false},
        {"rtsp://admin:x@10.0.0.1/a", "10.0.0.1", false},
        {"rtsp://localhost:554/a", "localhost", false},
        {"rtsp://[::1]:554/a", "::1", false},
        {"rtsp://127.0.0.1@192.168.1.5/a", "192.168.1.5", false},
        {"http://127.0.0.1/a", "", false},
        {"rtsp:///a", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(RtspHost(c.url), c.host);
        {
            GuardOn guard;
            EXPECT_EQ(RtspUrlAllowed(c.url), c.allowedUnderGuard);
        }
        const bool was = platform::NetGuardLoopbackOnly();
        platform::SetNetGuardLoopbackOnly(false);
        EXPECT_EQ(RtspUrlAllowed(c.url), !std::string(c.host).empty()) << "without the guard: any host";
        platform::SetNetGuardLoopbackOnly(was);
    }
}

TEST(RtspAddressTest, ReconnectionsBackOffToFourSeconds)
{
    const std::vector<uint32_t> expected = {500, 1000, 2000, 4000, 4000, 4000};
    std::vector<uint32_t> delays;
    for (int failures = 1; failures <= 6; ++failures)
        delays.push_back(ReconnectDelayMs(failures));
    EXPECT_EQ(delays, expected);
    EXPECT_EQ(ReconnectDelayMs(1000), MaxReconnectDelayMs);
}

TEST(RtspInputTest, AnAddressOutsideLoopbackIsRefusedUnderTheGuardAndBadAddressesAtAll)
{
    GuardOn guard;
    const size_t ports = OpenPortCount();
    EXPECT_EQ(IP_ZKW_OpenRtsp(7101, "rtsp://192.168.1.64:554/main", 0), IP_ZKW_ERR_REFUSED);
    EXPECT_EQ(IP_ZKW_OpenRtsp(7101, "rtsp://localhost:554/main", 0), IP_ZKW_ERR_REFUSED);
    EXPECT_EQ(IP_ZKW_OpenRtsp(7101, "http://127.0.0.1/main", 0), IP_ZKW_ERR_ARGUMENT);
    EXPECT_EQ(IP_ZKW_OpenRtsp(7101, nullptr, 0), IP_ZKW_ERR_ARGUMENT);
    EXPECT_EQ(IP_ZKW_OpenRtsp(-1, "rtsp://127.0.0.1/main", 0), IP_ZKW_ERR_PORT);
    EXPECT_EQ(OpenPortCount(), ports) << "a refused address makes no port";
    EXPECT_FALSE(RtspStatistics(7101).has_value()) << "and no reader";
}

// A loopback "camera" that asks for Basic authentication and refuses the answer too.
vx::test::CannedReply AskForTheAccount(const vx::test::HttpRequestSeen& request, size_t)
{
    const std::string cseq = "CSeq: " + request.header("cseq") + "\r\n";
    if (request.method == "OPTIONS")
        return {"RTSP/1.0 200 OK\r\n" + cseq + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n"};
    return {"RTSP/1.0 401 Unauthorized\r\n" + cseq + "WWW-Authenticate: Basic realm=\"camera\"\r\n\r\n"};
}

TEST(RtspInputTest, TheAccountGoesIntoTheSessionAndNeverIntoTheLog)
{
    IP_ZKW_Init();
    CapturedLog log(AV_LOG_DEBUG);
    vx::test::LoopbackHttpServer server(AskForTheAccount, std::chrono::seconds(30));
    // The password percent-encoded in the URL, as the views write it: admin:s3cr@t/pw.
    const std::string url = "rtsp://admin:s3cr%40t%2Fpw@127.0.0.1:" + std::to_string(server.port()) + "/VX1/main";
    const int32_t port = 7102;
    ASSERT_EQ(IP_ZKW_OpenRtsp(port, url.c_str(), IP_ZKW_RTSP_AUDIO), IP_ZKW_OK);
    // Two sessions refused: the reader comes back after its pause.
    ASSERT_TRUE(Eventually([&] { return RtspStatistics(port)->attempts >= 2 && RtspStatistics(port)->breaks >= 1; }));
    EXPECT_EQ(IP_ZKW_Stop(port), IP_ZKW_OK);
    ASSERT_TRUE(Eventually([] { return LiveRtspReaders() == 0; }));

    bool authorized = false;
    for (const vx::test::HttpRequestSeen& request : server.requests())
        if (request.method == "DESCRIBE" && request.header("authorization") == "Basic YWRtaW46czNjckB0L3B3")
            authorized = true; // Base64 of admin:s3cr@t/pw
    EXPECT_TRUE(authorized) << "the account from the URL answered the camera's challenge";

    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty()) << "FFmpeg's debug lines were captured";
    bool sawRequest = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
        EXPECT_EQ(line.find("pw@"), std::string::npos) << line;
        EXPECT_EQ(line.find("YWRtaW46czNjckB0L3B3"), std::string::npos) << line;
        EXPECT_EQ(line.find("admin:"), std::string::npos) << line;
        sawRequest = sawRequest || line.find("DESCRIBE") != std::string::npos;
    }
    EXPECT_TRUE(sawRequest) << "the requests themselves were logged, filtered";
}

TEST(RtspInputTest, AStreamThatNeverStartsEndsWithNoPictureAndKeepsTrying)
{
    IP_ZKW_Init();
    vx::test::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(refusing.port()) + "/VX1/main";
    auto target = VideoTarget::create();
    const int32_t port = 7103;
    ASSERT_EQ(IP_ZKW_OpenRtsp(port, url.c_str(), 0), IP_ZKW_OK);
    ASSERT_EQ(IP_ZKW_Play(port, target.get()), IP_ZKW_OK);
    ASSERT_TRUE(Eventually([&] { return RtspStatistics(port)->state == RtspState::NoPicture; }));
    const RtspCounters c = *RtspStatistics(port);
    EXPECT_GE(c.attempts, 3u) << "reconnections after 0.5, 1, 2 s";
    EXPECT_EQ(c.sessions, 0u);
    EXPECT_EQ(c.videoPackets, 0u);
    EXPECT_TRUE(c.tcp);
    EXPECT_EQ(target->cleared(), 1u) << "the view is told once: no picture";
    EXPECT_EQ(target->take(), nullptr);
    EXPECT_EQ(IP_ZKW_Stop(port), IP_ZKW_OK);
    EXPECT_TRUE(Eventually([] { return LiveRtspReaders() == 0; }));
}

TEST(RtspInputTest, AStopReturnsAtOnceAndTheReaderIsJoinedWhileTheServerNeverAnswers)
{
    IP_ZKW_Init();
    vx::test::LoopbackHttpServer server([](const vx::test::HttpRequestSeen&, size_t) {
        vx::test::CannedReply reply;
        reply.hang = true;
        return reply;
    }, std::chrono::seconds(30));
    const int32_t ports[] = {7104, 7105, 7106};
    for (const int32_t port : ports) {
        const std::string url = "rtsp://127.0.0.1:" + std::to_string(server.port()) + "/VX" + std::to_string(port);
        ASSERT_EQ(IP_ZKW_OpenRtsp(port, url.c_str(), IP_ZKW_RTSP_UDP | IP_ZKW_RTSP_AUDIO), IP_ZKW_OK);
    }
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10))) << "a session is waiting for its answer";
    for (const int32_t port : ports) {
        EXPECT_EQ(RtspStatistics(port)->sessions, 0u);
        EXPECT_EQ(IP_ZKW_Stop(port), IP_ZKW_OK);
        EXPECT_FALSE(RtspStatistics(port).has_value());
    }
    EXPECT_TRUE(Eventually([] { return LiveRtspReaders() == 0; })) << "every reader's thread was joined";
    EXPECT_EQ(IP_ZKW_Stop(ports[0]), IP_ZKW_ERR_PORT) << "stopped once";
}

TEST(RtspInputTest, UdpIsTakenAsTcpUnderTheGuard)
{
    GuardOn guard;
    vx::test::RefusingPort refusing;
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(refusing.port()) + "/VX1/main";
    ASSERT_EQ(IP_ZKW_OpenRtsp(7107, url.c_str(), IP_ZKW_RTSP_UDP), IP_ZKW_OK);
    EXPECT_TRUE(RtspStatistics(7107)->tcp);
    EXPECT_EQ(IP_ZKW_Stop(7107), IP_ZKW_OK);
    EXPECT_TRUE(Eventually([] { return LiveRtspReaders() == 0; }));
}

} // namespace
} // namespace vx::player::test

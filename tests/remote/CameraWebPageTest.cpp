// The simulator's camera web pages: what a page shows, and requests that are garbage, huge or
// slow.
#include "camsim/LabFleets.h"
#include "camsim/Simulator.h"
#include "platform/CodePage.h"
#include "platform/NetGuard.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vx;

namespace {

class CameraWebPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetNetGuardLoopbackOnly(true);
        camsim::FleetSpec fleet = camsim::NumberedLabFleet(2);
        fleet.cameras[0].title = platform::Utf8ToAnsi("大门<b>&入口");
        fleet.cameras[1].ip = fleet.cameras[0].ip; // a second camera at the same address
        sim = std::make_unique<camsim::Simulator>(std::move(fleet));
        std::string error;
        ASSERT_TRUE(sim->start(error)) << error;
        const std::string web = sim->webAddress();
        host = web.substr(0, web.find(':'));
        port = std::stoi(web.substr(web.find(':') + 1));
    }

    // A connection that sends `bytes` and then reads what comes back until the server closes
    // it (the server's timeouts bound the wait).
    std::string raw(const std::string& bytes)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return "no connection";
        }
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        std::string answer;
        char buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<size_t>(n));
        close(fd);
        return answer;
    }

    std::unique_ptr<camsim::Simulator> sim;
    std::string host;
    int port = 0;
};

} // namespace

TEST_F(CameraWebPageTest, ThePageShowsTheCamerasStateEscaped)
{
    httplib::Client client(host, port);
    const auto page = client.Get("/camera/192.168.1.11");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    for (const char* shown : {"SN0001", "IPC", "192.168.1.11", "00:1A:2B:00:00:01", "V1.0.1", "online",
                              "大门&lt;b&gt;&amp;入口"})
        EXPECT_NE(page->body.find(shown), std::string::npos) << shown;
    EXPECT_EQ(page->body.find("<b>"), std::string::npos) << "a title is text, never markup";

    // Of two cameras at one address the page shows the first online one.
    ASSERT_TRUE(sim->setRebootMs(0, 600000));
    ASSERT_TRUE(sim->reboot(0));
    const auto rebooting = client.Get("/camera/192.168.1.11");
    ASSERT_TRUE(rebooting);
    EXPECT_NE(rebooting->body.find("SN0002"), std::string::npos);

    const auto index = client.Get("/");
    ASSERT_TRUE(index);
    EXPECT_NE(index->body.find("/camera/192.168.1.11"), std::string::npos);
}

TEST_F(CameraWebPageTest, BadRequestsGetAnErrorAndTheServerGoesOn)
{
    httplib::Client client(host, port);
    struct Case {
        const char* what;
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"no camera there", "/camera/10.0.0.1", 404},
        {"not an address", "/camera/abc", 404},
        {"unknown path", "/admin", 404},
        {"a path of 100 KiB", "/camera/" + std::string(100 * 1024, '1'), 414},
    };
    for (const Case& c : cases) {
        const auto answer = client.Get(c.path);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
    }
    // Too large to take: an error status, or the connection closed before the body was read.
    const auto huge = client.Post("/camera/192.168.1.11", std::string(1 << 20, 'x'), "text/plain");
    EXPECT_TRUE(!huge || huge->status >= 400) << "a 1 MiB body";

    const std::string garbage[] = {
        std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), // a TLS hello
        "GARBAGE\r\n\r\n",
        "GET /camera/192.168.1.11 HTTP/1.1\r\n" + std::string(64 * 1024, 'H') + "\r\n\r\n",
        "GET /camera/192.168.1.11 HTTP/1.1\r\nHost: x\r\n", // cut off: the server waits, then closes
    };
    for (const std::string& request : garbage) {
        const std::string answer = raw(request);
        EXPECT_EQ(answer.find("SN0001"), std::string::npos) << "no page for a bad request";
    }
    const auto after = client.Get("/camera/192.168.1.11");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST_F(CameraWebPageTest, StoppingEndsTheServerEvenWithAClientConnected)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_GT(send(fd, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 0); // and never more
    sim->stop();
    EXPECT_TRUE(sim->webAddress().empty());
    httplib::Client client(host, port);
    EXPECT_FALSE(client.Get("/")) << "nothing listens any more";
    close(fd);
}

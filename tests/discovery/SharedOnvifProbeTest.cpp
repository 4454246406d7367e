// The shared WS-Discovery probe with a stand-in probe function: callers at the same time share
// one probe, a probe older than the age limit is run again, and a stop ends a wait at once.

#include "discovery/SharedOnvifProbe.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vx::discovery {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t ListenMs = 200;
constexpr uint32_t MaxAgeMs = 400;

class SharedOnvifProbeTest : public ::testing::Test {
protected:
    void SetUp() override { vx::platform::SetTimeScale(1.0); }

    // Listens its whole time (or until the stop), then names the probe by its number.
    SharedOnvifProbe::ProbeFunction standIn()
    {
        return [this](uint32_t listenMs, std::stop_token stop) {
            const int number = ++started;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(listenMs);
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(5ms);
            vx::onvif::ProbeMatch match;
            match.endpointAddress = "urn:uuid:probe-" + std::to_string(number);
            return SharedOnvifProbe::Matches{match};
        };
    }

    std::atomic<int> started{0};
};

TEST_F(SharedOnvifProbeTest, CallersAtTheSameTimeShareOneProbeAndAnOldOneIsRunAgain)
{
    SharedOnvifProbe probe(ListenMs, MaxAgeMs, standIn());
    std::vector<std::string> seen(8);
    {
        std::vector<std::jthread> callers;
        for (size_t i = 0; i < seen.size(); ++i)
            callers.emplace_back([&, i] {
                const SharedOnvifProbe::Matches got = probe.matches({});
                seen[i] = got.empty() ? "" : got.front().endpointAddress;
            });
    }
    EXPECT_EQ(probe.probesRun(), 1u);
    for (const std::string& endpoint : seen)
        EXPECT_EQ(endpoint, "urn:uuid:probe-1");

    // Still within the age limit: the same answers, no probe.
    EXPECT_EQ(probe.matches({}).front().endpointAddress, "urn:uuid:probe-1");
    EXPECT_EQ(probe.probesRun(), 1u);

    std::this_thread::sleep_for(std::chrono::milliseconds(MaxAgeMs + 50));
    EXPECT_EQ(probe.matches({}).front().endpointAddress, "urn:uuid:probe-2");
    EXPECT_EQ(probe.probesRun(), 2u);
}

TEST_F(SharedOnvifProbeTest, AStopEndsTheWaitForAProbeUnderWay)
{
    SharedOnvifProbe probe(60000, MaxAgeMs, standIn()); // a probe that listens a minute
    std::stop_source prober;
    std::jthread first([&] { probe.matches(prober.get_token()); });
    while (started.load() == 0)
        std::this_thread::sleep_for(1ms);

    std::stop_source waiter;
    std::atomic<bool> returned{false};
    SharedOnvifProbe::Matches got{vx::onvif::ProbeMatch{}};
    std::jthread second([&] {
        got = probe.matches(waiter.get_token());
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned.load()) << "it waits for the probe under way";
    const auto stopAt = std::chrono::steady_clock::now();
    waiter.request_stop();
    second.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 1s);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(started.load(), 1) << "the stopped caller ran no probe of its own";
    prober.request_stop();
}

} // namespace
} // namespace vx::discovery

// The queue of callback events is bounded per handle in bytes as well as in number: a camera
// flooding large replies while the callback is busy holds at most the byte bound.

#include "sdk/netsdk/EventDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vx::netsdk {
namespace {

// Holds the callback thread until released, so that events pile up in the queue.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<int> entered{0};
    std::atomic<int> replies{0};
};

int onReply(int, int, const char*, void* user)
{
    auto* gate = static_cast<Gate*>(user);
    ++gate->entered;
    for (int i = 0; i < 20000 && !gate->open; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++gate->replies;
    return 0;
}

int onStatus(int, int, long, void*) { return 0; }

TEST(EventDispatcher, RepliesBeyondTheByteBoundOfTheirHandleAreDropped)
{
    constexpr size_t ReplyBytes = 64 * 1024;
    const struct {
        const char* what;
        size_t maxEvents;
        size_t maxBytes;
    } cases[] = {
        {"default bounds", MaxQueuedEventsPerHandle, MaxQueuedBytesPerHandle},
        {"a small byte bound", 100, 256 * 1024},
    };
    for (const auto& c : cases) {
        Gate gate;
        EventDispatcher dispatcher(1, c.maxEvents, c.maxBytes);
        dispatcher.setReplyCallback(onReply, &gate);
        dispatcher.setStatusCallback(onStatus, nullptr);
        // The first reply occupies the callback; the rest wait.
        ASSERT_TRUE(dispatcher.post({SdkEvent::Kind::Reply, 7, 1012, std::string(ReplyBytes, 'x'), {}})) << c.what;
        while (gate.entered == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        size_t accepted = 0;
        for (int i = 0; i < 1000; ++i)
            accepted += dispatcher.post({SdkEvent::Kind::Reply, 7, 1012, std::string(ReplyBytes, 'x'), {}});
        EXPECT_LE(dispatcher.queuedBytes(7), c.maxBytes) << c.what;
        EXPECT_EQ(accepted, c.maxBytes / (ReplyBytes + sizeof(SdkEvent))) << c.what;
        // Another handle still gets through.
        EXPECT_TRUE(dispatcher.post({SdkEvent::Kind::Reply, 8, 1012, std::string(ReplyBytes, 'y'), {}})) << c.what;
        EXPECT_EQ(dispatcher.queuedBytes(8), QueuedSize({SdkEvent::Kind::Reply, 8, 0, std::string(ReplyBytes, 'y'), {}}));
        gate.open = true;
        dispatcher.close(7);
        dispatcher.stop();
    }
}

TEST(EventDispatcher, TheNumberBoundStillHoldsForSmallEvents)
{
    Gate gate;
    EventDispatcher dispatcher(1, 50, MaxQueuedBytesPerHandle);
    dispatcher.setReplyCallback(onReply, &gate);
    ASSERT_TRUE(dispatcher.post({SdkEvent::Kind::Reply, 3, 1, "x", {}}));
    while (gate.entered == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    size_t accepted = 0;
    for (int i = 0; i < 200; ++i)
        accepted += dispatcher.post({SdkEvent::Kind::Reply, 3, 1, "x", {}});
    EXPECT_EQ(accepted, 50u);
    gate.open = true;
    dispatcher.stop();
}

} // namespace
} // namespace vx::netsdk

#pragma once
// Runs the user's status, reply and stream callbacks on the SDK's own threads. Events of one handle
// always go to the same thread, so they arrive in order and never run concurrently; a slow
// callback holds back only the handles that share its thread. No SDK lock is held while a
// callback runs. Closing a handle drops its queued events and waits for a running callback
// of that handle to return, so that after IP_NET_DVR_Logout no callback for it runs.

#include "sdk/netsdk/NetSdk.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vx::netsdk {

struct SdkEvent {
    enum class Kind { Status, Reply, Task };
    Kind kind = Kind::Status;
    int handle = 0;
    int code = 0; // event code or reply code
    std::string text;
    std::function<void()> task; // Kind::Task: runs as the handle's callback (stream blocks)
};

// Events of one handle waiting for its callbacks, by number and by bytes (an event counts its
// text and its own size); a peer that floods replies faster than the callbacks take them loses
// the excess instead of growing the queue without bound. Sixteen replies of the largest size
// fit; real replies are a few hundred bytes.
constexpr size_t MaxQueuedEventsPerHandle = 10000;
constexpr size_t MaxQueuedBytesPerHandle = 1u << 20;

// What an event holds in the queue.
size_t QueuedSize(const SdkEvent& event);

class EventDispatcher final {
public:
    explicit EventDispatcher(size_t threadCount, size_t maxQueuedPerHandle = MaxQueuedEventsPerHandle,
                             size_t maxQueuedBytesPerHandle = MaxQueuedBytesPerHandle);
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void setStatusCallback(IP_NET_DVR_StatusEventCallBack callback, void* user);
    void setReplyCallback(IP_NET_DVR_AUXResponseCallBack callback, void* user);

    // Dropped (false) when the handle has been closed or the event would take its queue past
    // either bound.
    bool post(SdkEvent event);
    // No event of the handle runs after this returns (except the caller's own callback).
    void close(int handle);
    // Drops the handle's queued events and refuses new ones, without waiting for a running one.
    void discard(int handle);
    // The handle's session is gone for good; its closed mark is no longer needed.
    void forget(int handle);
    // True when the calling thread is one of the dispatcher's threads.
    bool onDispatcherThread() const;
    // Bytes of the handle's events waiting now (QueuedSize each).
    size_t queuedBytes(int handle);
    void stop();

private:
    struct Shard {
        std::mutex lock;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<SdkEvent> queue;
        std::unordered_set<int> closed;
        struct Queued {
            size_t events = 0;
            size_t bytes = 0;
        };
        std::unordered_map<int, Queued> queuedPerHandle;
        int running = 0; // handle whose callback runs now, 0 for none
        bool stopping = false;
        std::thread thread;
    };

    Shard& shardOf(int handle);
    void run(Shard& shard);
    void deliver(const SdkEvent& event);

    const size_t m_maxQueuedPerHandle;
    const size_t m_maxQueuedBytesPerHandle;
    std::vector<std::unique_ptr<Shard>> m_shards;
    std::mutex m_callbackLock;
    IP_NET_DVR_StatusEventCallBack m_statusCallback = nullptr;
    void* m_statusUser = nullptr;
    IP_NET_DVR_AUXResponseCallBack m_replyCallback = nullptr;
    void* m_replyUser = nullptr;
};

} // namespace vx::netsdk

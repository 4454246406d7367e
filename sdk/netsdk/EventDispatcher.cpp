/*
 * Spreads SDK events over a fixed set of shards, each with its own queue, lock and thread, and a
 * handle's number picks its shard. post counts each event against per-handle limits and queues it.
 * The shard's run loop takes events in order and calls deliver with the lock released. close marks
 * a handle closed, drops its queued events and waits on the idle condition until that shard is no
 * longer running the handle's callback.
 */
#include "sdk/netsdk/EventDispatcher.h"

#include <algorithm>
#include <chrono>

namespace vx::netsdk {
namespace {

// A callback that never returns must not hang IP_NET_DVR_Logout for ever.
constexpr auto MaxCallbackWait = std::chrono::seconds(60);

} // namespace

// Counts the event's own size plus its text, so a reply of 100 characters costs sizeof(SdkEvent) +
// 100 against the byte limit.
size_t QueuedSize(const SdkEvent& event) { return sizeof(SdkEvent) + event.text.size(); }

EventDispatcher::EventDispatcher(size_t threadCount, size_t maxQueuedPerHandle, size_t maxQueuedBytesPerHandle)
    : m_maxQueuedPerHandle(std::max<size_t>(1, maxQueuedPerHandle)),
      m_maxQueuedBytesPerHandle(std::max(sizeof(SdkEvent), maxQueuedBytesPerHandle))
{
    // There is always at least one shard, and all shards exist before any thread starts, so no
    // thread sees m_shards while it is still growing.
    for (size_t i = 0; i < std::max<size_t>(1, threadCount); ++i)
        m_shards.push_back(std::make_unique<Shard>());
    for (auto& shard : m_shards) {
        Shard* s = shard.get();
        s->thread = std::thread([this, s] { run(*s); });
    }
}

EventDispatcher::~EventDispatcher() { stop(); }

void EventDispatcher::stop()
{
    for (auto& shard : m_shards) {
        {
            std::lock_guard guard(shard->lock);
            shard->stopping = true;
            shard->queue.clear();
            shard->queuedPerHandle.clear();
        }
        shard->wake.notify_all();
    }
    // A thread is never left to run on its own: each is joined here. A stop asked from one of
    // the dispatcher's own threads (IP_NET_DVR_Cleanup refuses that) only requests it; the
    // thread ends when its callback returns and the owner's stop joins it.
    for (auto& shard : m_shards)
        if (shard->thread.joinable() && shard->thread.get_id() != std::this_thread::get_id())
            shard->thread.join();
}

void EventDispatcher::setStatusCallback(IP_NET_DVR_StatusEventCallBack callback, void* user)
{
    std::lock_guard guard(m_callbackLock);
    m_statusCallback = callback;
    m_statusUser = user;
}

void EventDispatcher::setReplyCallback(IP_NET_DVR_AUXResponseCallBack callback, void* user)
{
    std::lock_guard guard(m_callbackLock);
    m_replyCallback = callback;
    m_replyUser = user;
}

EventDispatcher::Shard& EventDispatcher::shardOf(int handle)
{
    // The cast to unsigned keeps negative handles in range; with four shards, handle 6 goes to
    // shard 2.
    return *m_shards[static_cast<unsigned>(handle) % m_shards.size()];
}

bool EventDispatcher::post(SdkEvent event)
{
    Shard& shard = shardOf(event.handle);
    {
        std::lock_guard guard(shard.lock);
        if (shard.stopping || shard.closed.count(event.handle))
            return false;
        const size_t size = QueuedSize(event);
        Shard::Queued& queued = shard.queuedPerHandle[event.handle];
        if (queued.events >= m_maxQueuedPerHandle || queued.bytes + size > m_maxQueuedBytesPerHandle) {
            // operator[] created this entry even for a rejected event, so one left empty is erased
            // to keep the map limited to handles with queued events.
            if (queued.events == 0)
                shard.queuedPerHandle.erase(event.handle);
            return false;
        }
        ++queued.events;
        queued.bytes += size;
        shard.queue.push_back(std::move(event));
    }
    shard.wake.notify_one();
    return true;
}

void EventDispatcher::discard(int handle)
{
    Shard& shard = shardOf(handle);
    std::lock_guard guard(shard.lock);
    shard.closed.insert(handle);
    std::erase_if(shard.queue, [handle](const SdkEvent& e) { return e.handle == handle; });
    shard.queuedPerHandle.erase(handle);
}

void EventDispatcher::close(int handle)
{
    discard(handle);
    Shard& shard = shardOf(handle);
    std::unique_lock lock(shard.lock);
    // Called from this shard's own thread, the running callback is the caller itself, so waiting
    // for it could never end.
    if (shard.thread.get_id() == std::this_thread::get_id())
        return;
    // Returns once the shard runs another handle or none, or after MaxCallbackWait even if the
    // callback is still running.
    shard.idle.wait_for(lock, MaxCallbackWait, [&] { return shard.running != handle; });
}

void EventDispatcher::forget(int handle)
{
    Shard& shard = shardOf(handle);
    std::lock_guard guard(shard.lock);
    shard.closed.erase(handle);
}

size_t EventDispatcher::queuedBytes(int handle)
{
    Shard& shard = shardOf(handle);
    std::lock_guard guard(shard.lock);
    const auto found = shard.queuedPerHandle.find(handle);
    return found == shard.queuedPerHandle.end() ? 0 : found->second.bytes;
}

bool EventDispatcher::onDispatcherThread() const
{
    for (const auto& shard : m_shards)
        if (shard->thread.get_id() == std::this_thread::get_id())
            return true;
    return false;
}

void EventDispatcher::deliver(const SdkEvent& event)
{
    if (event.kind == SdkEvent::Kind::Task) {
        if (event.task)
            event.task();
        return;
    }
    // Callback and user pointer are copied as a pair under the lock and called after it is
    // released, so a callback may replace the callbacks without deadlock.
    IP_NET_DVR_StatusEventCallBack status = nullptr;
    IP_NET_DVR_AUXResponseCallBack reply = nullptr;
    void* user = nullptr;
    {
        std::lock_guard guard(m_callbackLock);
        if (event.kind == SdkEvent::Kind::Status) {
            status = m_statusCallback;
            user = m_statusUser;
        } else {
            reply = m_replyCallback;
            user = m_replyUser;
        }
    }
    if (status)
        status(event.handle, event.code, 0, user);
    else if (reply)
        reply(event.handle, event.code, event.text.c_str(), user);
}

void EventDispatcher::run(Shard& shard)
{
    std::unique_lock lock(shard.lock);
    while (true) {
        shard.wake.wait(lock, [&] { return shard.stopping || !shard.queue.empty(); });
        if (shard.stopping)
            break;
        SdkEvent event = std::move(shard.queue.front());
        shard.queue.pop_front();
        if (const auto found = shard.queuedPerHandle.find(event.handle); found != shard.queuedPerHandle.end()) {
            // min keeps the unsigned byte count from wrapping below zero.
            found->second.bytes -= std::min(found->second.bytes, QueuedSize(event));
            if (--found->second.events == 0)
                shard.queuedPerHandle.erase(found);
        }
        // Set before the lock is released, so a close of this handle sees the callback and waits
        // for it.
        shard.running = event.handle;
        lock.unlock();
        deliver(event);
        lock.lock();
        shard.running = 0;
        shard.idle.notify_all();
    }
    shard.running = 0;
    shard.idle.notify_all();
}

} // namespace vx::netsdk

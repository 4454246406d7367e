/*
 * Keeps one running reader per port number and hands stopped ones to a reaper thread, whose
 * destruction of each reader joins that reader's thread away from the caller. start() and stop()
 * move readers from m_running into m_stopping under m_lock and wake the reaper. The reaper swaps
 * that vector out and destroys it unlocked. The destructor clears the global pointer first, so
 * RtspStatistics and LiveRtspReaders report nothing instead of reaching a table being torn down.
 */
#include "sdk/player/RtspReaderTable.h"

#include <atomic>

namespace vx::player {
namespace {

std::atomic<RtspReaderTable*> g_existing{nullptr};

} // namespace

RtspReaderTable& RtspReaderTable::instance()
{
    static RtspReaderTable table;
    return table;
}

RtspReaderTable* RtspReaderTable::existing()
{
    return g_existing.load();
}

RtspReaderTable::RtspReaderTable()
{
    m_reaper = std::thread([this] { reap(); });
    // Set only once the reaper thread exists, so existing() never returns a table without its
    // reaper.
    g_existing = this;
}

RtspReaderTable::~RtspReaderTable()
{
    g_existing = nullptr;
    std::map<int32_t, std::unique_ptr<RtspReader>> running;
    {
        std::lock_guard guard(m_lock);
        running.swap(m_running);
        m_quit = true;
    }
    m_wake.notify_all();
    // Every reader is asked first, then joined: the stops run side by side.
    for (auto& [port, reader] : running)
        reader->requestStop();
    // Destroying each reader joins its thread, here on the destroying thread rather than the
    // reaper's.
    running.clear();
    // The reaper sees m_quit, empties whatever m_stopping still holds, and only then returns.
    m_reaper.join();
}

void RtspReaderTable::start(int32_t portNumber, std::shared_ptr<PlayerPort> port, std::string url, RtspOptions options)
{
    // A previous reader of this port goes to the reaper first, so at most one reader feeds a port;
    // the new reader's thread starts outside the lock.
    stop(portNumber);
    auto reader = std::make_unique<RtspReader>(portNumber, std::move(port), std::move(url), options);
    std::lock_guard guard(m_lock);
    m_running[portNumber] = std::move(reader);
}

void RtspReaderTable::stop(int32_t portNumber)
{
    {
        std::lock_guard guard(m_lock);
        const auto it = m_running.find(portNumber);
        if (it == m_running.end())
            return;
        it->second->requestStop();
        m_stopping.push_back(std::move(it->second));
        m_running.erase(it);
    }
    m_wake.notify_all();
}

std::optional<RtspCounters> RtspReaderTable::counters(int32_t portNumber) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_running.find(portNumber);
    if (it == m_running.end())
        return std::nullopt;
    return it->second->counters();
}

size_t RtspReaderTable::liveReaders() const
{
    std::lock_guard guard(m_lock);
    return m_running.size() + m_stopping.size() + m_joining;
}

void RtspReaderTable::reap()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_stopping.empty(); });
        std::vector<std::unique_ptr<RtspReader>> stopping;
        stopping.swap(m_stopping);
        // Keeps these readers counted by liveReaders() while they are in neither container but not
        // yet joined.
        m_joining = stopping.size();
        const bool quit = m_quit;
        lock.unlock();
        stopping.clear(); // joins each reader
        lock.lock();
        m_joining = 0;
        // A stop() that came during the join refills m_stopping, so even with quit set the loop
        // goes round once more for it.
        if (quit && m_stopping.empty())
            return;
    }
}

std::optional<RtspCounters> RtspStatistics(int32_t port)
{
    RtspReaderTable* table = RtspReaderTable::existing();
    return table ? table->counters(port) : std::nullopt;
}

size_t LiveRtspReaders()
{
    RtspReaderTable* table = RtspReaderTable::existing();
    return table ? table->liveReaders() : 0;
}

} // namespace vx::player

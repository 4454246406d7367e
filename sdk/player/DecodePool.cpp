#include "sdk/player/DecodePool.h"

#include "sdk/player/PlayerPort.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>
#include <sched.h>

namespace vx::player {
namespace {

// Decoding is throughput work beside the window's thread, which must answer at once: as batch
// work (SCHED_BATCH, Linux) a decoding thread never preempts a thread that wakes and the
// window's thread preempts it when an event comes, while both keep their share of the cores.
// Without it the two decoding threads, busy on both cores, held the window's thread off a core
// for tens of milliseconds at a time. Where the policy cannot be set, nothing changes.
void MarkAsBatchWork()
{
#ifdef __linux__
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#endif
}

} // namespace

DecodePool& DecodePool::instance()
{
    static DecodePool pool;
    return pool;
}

DecodePool::DecodePool()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        m_workers.push_back(std::make_unique<Worker>());
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->thread = std::thread([this, w = worker.get()] { work(*w); });
}

DecodePool::~DecodePool()
{
    for (const std::unique_ptr<Worker>& worker : m_workers) {
        {
            std::lock_guard guard(worker->lock);
            worker->stopping = true;
            worker->ready.clear();
        }
        worker->wake.notify_all();
    }
    for (const std::unique_ptr<Worker>& worker : m_workers)
        worker->thread.join();
}

size_t DecodePool::nextThread() { return m_next.fetch_add(1) % m_workers.size(); }

void DecodePool::schedule(size_t thread, std::shared_ptr<PlayerPort> port)
{
    Worker& worker = *m_workers[thread % m_workers.size()];
    {
        std::lock_guard guard(worker.lock);
        if (worker.stopping)
            return;
        worker.ready.push_back(std::move(port));
    }
    worker.wake.notify_one();
}

void DecodePool::work(Worker& worker)
{
    MarkAsBatchWork();
    std::unique_lock lock(worker.lock);
    for (;;) {
        // Bounded wait: the stop flag is looked at at least once a second besides the wake.
        while (!worker.stopping && worker.ready.empty())
            worker.wake.wait_for(lock, std::chrono::seconds(1));
        if (worker.stopping)
            return;
        std::shared_ptr<PlayerPort> port = std::move(worker.ready.front());
        worker.ready.pop_front();
        lock.unlock();
        const bool more = port->decodeTurn();
        lock.lock();
        // A port with more waiting goes to the back, behind the ports that waited meanwhile.
        if (more && !worker.stopping)
            worker.ready.push_back(std::move(port));
    }
}

} // namespace vx::player

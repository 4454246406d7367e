#pragma once
// Runs a piece of work for each of `count` items on at most `concurrency` threads at once,
// each thread taking the next item as it finishes one, and returns when every thread has been
// joined. Stopping (the token) lets each thread finish its current item and take no other.
// Used where each item waits on a device of its own (an HTTP request, a login), so a slow or
// silent device holds one thread and the others go on.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stop_token>
#include <thread>
#include <vector>

namespace vx::platform {

template <typename Work>
void ForEachConcurrently(size_t count, size_t concurrency, std::stop_token stop, Work&& work)
{
    std::atomic<size_t> next{0};
    std::vector<std::jthread> threads;
    const size_t threadCount = std::min(std::max<size_t>(concurrency, 1), count);
    threads.reserve(threadCount);
    for (size_t i = 0; i < threadCount; ++i)
        threads.emplace_back([&] {
            for (size_t at; !stop.stop_requested() && (at = next.fetch_add(1)) < count;)
                work(at);
        });
} // the threads are joined here, before `next` and `work` go

} // namespace vx::platform

/*
 * Shares encoded media loops between streams. A request is answered at once from the cache;
 * otherwise it joins a waiting list for its key, and only the first request for that key posts the
 * encoding to the worker thread. The worker posts its result back to the loop thread, which caches
 * a success and hands the loop, or null, to every waiter of that key. The AAC tone follows the
 * same pattern with a single slot.
 */
#include "camsim/StreamLibrary.h"

#include <cstdio>

namespace vx::camsim {

StreamLibrary::StreamLibrary(Worker& worker, Poster toLoop)
    : m_worker(worker), m_toLoop(std::move(toLoop)), m_audio(std::make_shared<AudioLoop>(MakeToneLoop()))
{
}

void StreamLibrary::request(const std::string& address, uint32_t stream, int64_t clockStart, Ready ready)
{
    request(StreamLoopSpec(stream, address, clockStart), std::move(ready));
}

void StreamLibrary::request(const VideoLoopSpec& spec, Ready ready)
{
    // Every field that changes the encoded picture is in the key except clockStart, so requests
    // that differ only in their clock start share the loop of the first one.
    const Key key = spec.address + " " + CodecName(spec.codec) + " " + std::to_string(spec.width) + "x" +
                    std::to_string(spec.height) + " " + std::to_string(spec.frameRate) + " " +
                    std::to_string(spec.keyInterval) + " " + std::to_string(spec.frames);
    if (const auto found = m_loops.find(key); found != m_loops.end()) {
        ready(found->second);
        return;
    }
    std::vector<Ready>& waiting = m_waiting[key];
    waiting.push_back(std::move(ready));
    // A second or later waiter means the first request has already posted the encoding.
    if (waiting.size() > 1)
        return; // already being encoded
    const bool queued = m_worker.post([this, key, spec] {
        auto loop = std::make_shared<VideoLoop>();
        std::string error;
        std::shared_ptr<const VideoLoop> result;
        if (EncodeVideoLoop(spec, *loop, error))
            result = std::move(loop);
        else
            std::fprintf(stderr, "camsim: no video for %s: %s\n", key.c_str(), error.c_str());
        m_toLoop([this, key, result] {
            // A failure is not cached and its waiting entry is erased below, so a later request
            // for the same key posts a fresh encoding.
            if (result)
                m_loops[key] = result;
            std::vector<Ready> waiters;
            // The waiters are swapped out before any is called, so a waiter that requests the same
            // key again starts a new list instead of changing the one being walked.
            waiters.swap(m_waiting[key]);
            m_waiting.erase(key);
            for (Ready& r : waiters)
                r(result);
        });
    });
    // Only the first request reaches here, so it is the only waiter; dropping the entry lets the
    // next request try to post again.
    if (!queued) {
        m_waiting.erase(key);
        ready(nullptr);
    }
}

void StreamLibrary::requestAac(AacReady ready)
{
    // Unlike video, a failed AAC encoding is remembered, so every later request gets null at once
    // with no retry.
    if (m_aac || m_aacFailed) {
        ready(m_aac);
        return;
    }
    m_aacWaiting.push_back(std::move(ready));
    if (m_aacWaiting.size() > 1)
        return;
    const bool queued = m_worker.post([this] {
        auto loop = std::make_shared<AacLoop>();
        std::string error;
        std::shared_ptr<const AacLoop> result;
        if (EncodeAacTone(*loop, error))
            result = std::move(loop);
        else
            std::fprintf(stderr, "camsim: no AAC sound: %s\n", error.c_str());
        m_toLoop([this, result] {
            m_aac = result;
            m_aacFailed = !result;
            std::vector<AacReady> waiters;
            waiters.swap(m_aacWaiting);
            for (AacReady& r : waiters)
                r(result);
        });
    });
    // m_aacFailed stays false here, so a refused post is retried by the next request.
    if (!queued) {
        std::vector<AacReady> waiters;
        waiters.swap(m_aacWaiting);
        for (AacReady& r : waiters)
            r(nullptr);
    }
}

} // namespace vx::camsim

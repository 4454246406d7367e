#pragma once
// One WS-Discovery probe shared by everyone who needs the devices' answers at about the same
// time. Every camera on the network answers every multicast probe, so N callers probing each on
// their own (the restart verifier looking for N restored devices every second) make N times
// the traffic of one probe. A caller here takes the answers of a probe that started at most
// `maxAgeMs` ago, or waits for the probe under way, or runs one itself.
//
// Threads: any; the probe runs on the thread of the caller that started it, the others wait
// for it (bounded by its listening time and interruptible by their stop token).

#include "sdk/onvif/ProbeMessages.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace vx::discovery {

class SharedOnvifProbe final {
public:
    using Matches = std::vector<vx::onvif::ProbeMatch>;
    // Runs one probe listening `listenMs` (nominal); ProbeOnvifDevices on any adapter by default.
    using ProbeFunction = std::function<Matches(uint32_t listenMs, std::stop_token)>;

    SharedOnvifProbe(uint32_t listenMs, uint32_t maxAgeMs, ProbeFunction probe = {});

    // The answers of a probe that started at most maxAgeMs ago (nominal); empty when the stop
    // came first.
    Matches matches(std::stop_token stop);
    // Probes actually run.
    uint64_t probesRun() const;

private:
    const uint32_t m_listenMs;
    const uint32_t m_maxAgeMs;
    const ProbeFunction m_probe;

    mutable std::mutex m_lock;
    std::condition_variable_any m_finished;
    bool m_running = false;
    std::shared_ptr<const Matches> m_latest; // null before the first probe ended
    uint32_t m_latestStart = 0;              // nominal tick at which it started
    uint64_t m_probesRun = 0;
};

} // namespace vx::discovery

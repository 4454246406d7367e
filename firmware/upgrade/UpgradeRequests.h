#pragma once
// The request records of the upgrade's work queues. A record is shared: its queue holds it
// until the watcher that removes it passes it on in a message (or lets it go).

#include "device/DeviceRecord.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vx::upgrade {

struct SubmitRequest final {
    static constexpr int MaxAttempts = 11;
    enum Outcome : int32_t { Pending = 0, Submitted = 1, Failed = 2 };

    DevicePtr device;
    int attempts = 0; // submit watcher only
    std::atomic<int32_t> outcome{Pending};
};
using SubmitRequestPtr = std::shared_ptr<SubmitRequest>;

struct ProgressRequest final {
    static constexpr uint32_t StallMs = 25000; // without an increase: the upload is given up
    enum Mark : int32_t { Running = 0, Complete = 1, Failed = 2 };

    DevicePtr device;
    int handle = 0;            // the session the package went out on
    int lastValue = 0;         // progress watcher only
    uint32_t lastIncrease = 0; // progress watcher only; the submission's time at first
    std::atomic<int32_t> finishMark{Running};
};
using ProgressRequestPtr = std::shared_ptr<ProgressRequest>;

} // namespace vx::upgrade

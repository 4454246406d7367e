#pragma once
// The library's ports: independent instances by number, and which one is heard. A call finds
// its port under the table's lock and then works on its own reference, so a port that stops
// while a block of it is being decoded is freed when that block is done.

#include "sdk/player/PlayerPort.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vx::player {

class PortTable final {
public:
    static PortTable& instance();

    std::shared_ptr<PlayerPort> find(int32_t port) const;
    std::shared_ptr<PlayerPort> findOrCreate(int32_t port);
    // Removes the port, drops its queued blocks and waits for its running decoding turn.
    bool remove(int32_t port);
    size_t size() const;

    void setHeard(int32_t port); // 0: none
    bool heard(int32_t port) const { return port != 0 && m_heard == port; }

private:
    mutable std::mutex m_lock;
    std::map<int32_t, std::shared_ptr<PlayerPort>> m_ports;
    std::atomic<int32_t> m_heard{0};
};

// For tests and benchmarks: what a port has done with the blocks given to it so far (it waits,
// at most 5 s, until those are decoded); none for a port that does not exist.
std::optional<PortStatistics> Statistics(int32_t port);
size_t OpenPortCount();

} // namespace vx::player

#pragma once
// The SDK's search: a period starts with a probe from the bound local address (or from all
// adapters), is probed again every second while it runs, and collects each distinct answer
// as one SearchRecord. Starting a new period forgets the previous one's results; answers to
// an older period are ignored. The socket work runs on the I/O loop; the counters and
// records are read from any thread.

#include "sdk/netsdk/SearchRecord.h"
#include "sdk/netsdk/IoLoop.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/Transport.h"
#include "sdk/netsdk/wire/Datagram.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vx::netsdk {

constexpr uint32_t ReprobeIntervalMs = 1000;
// Results kept per period; answers beyond it are dropped (about 16 MB).
constexpr size_t MaxSearchResults = 4096;

// A camera's description as the 4068-byte record of the search.
void FillSearchRecord(const wire::DeviceDescription& device, SearchRecord& record);

class Search final {
public:
    Search(IoLoop& loop, const Transport& transport);

    // Any thread. localAddress 0 with allAdapters: every adapter.
    int start(uint32_t localAddress, bool allAdapters);
    void stop();
    int count() const;
    bool record(int index, SearchRecord& out) const;

    // Loop thread.
    void tick(uint32_t now);
    void closeSocket();

private:
    void openAndProbe(uint32_t transaction);
    void sendProbe();
    void onReadable();
    void accept(const wire::ProbeAnswer& answer, uint32_t transaction);

    IoLoop& m_loop;
    const Transport m_transport;

    mutable std::mutex m_lock;
    uint32_t m_transaction = 0;
    bool m_active = false;
    uint32_t m_localAddress = 0;
    bool m_allAdapters = false;
    std::vector<SearchRecord> m_results;
    std::set<std::string> m_seen;

    // Loop thread only.
    UniqueFd m_socket;
    uint32_t m_socketTransaction = 0;
    uint32_t m_nextProbe = 0;
};

} // namespace vx::netsdk

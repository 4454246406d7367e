#pragma once
// The addresses known to be in use, which an address assignment never hands out: every address
// a search answer held (recorders, decoders and the devices the list leaves out included: a
// search filters them from the rows, not from the network), the PC's own addresses and
// gateways, and every address handed out since. An address stays in the set once entered: a
// camera that moved away may still be on its way, and one that kept its old address is still
// there.
//
// Threads: its own lock; the device search and the address assignment share one (UI thread),
// the image test keeps its own per search cycle (search thread).

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

struct SearchRecord;

namespace vx::discovery {

class AdapterList;

class SeenAddresses final {
public:
    // A new device search starts: what the earlier ones saw is forgotten.
    void clear();
    // An address in use; empty and "0.0.0.0" are no address and are ignored.
    void add(std::string_view address);
    // The address of one search answer, whatever kind of device gave it.
    void addAnswer(const SearchRecord& answer);
    // Every address and gateway of the PC's adapters as last enumerated.
    void addOwnAddresses(const AdapterList& adapters);
    bool contains(std::string_view address) const;
    size_t size() const;

private:
    mutable std::mutex m_lock;
    std::unordered_set<std::string> m_addresses;
};

} // namespace vx::discovery

#pragma once
// The PC's network adapters with IPv4 addresses, kept twice: the adapter list (one entry per
// usable adapter: its description, the last address of its list with that entry's mask, and
// its first gateway), shown in the adapter combo box; and the adapter address table (every
// address of every usable adapter, up to 20 adapters with 32 addresses each), used for the
// subnet tests of the address assignment and the image test.
//
// Room: an adapter beyond the 20th usable one still enters the list (it can be searched on)
// but has no slot in the table; addresses beyond the 32nd of an adapter are left out of its
// slot. See docs/discovery.md.

#include "platform/NetworkEnvironment.h"

#include <array>
#include <string>
#include <vector>

namespace vx::discovery {

struct AdapterEntry {
    char description[132] = {};
    char address[256] = {};
    char mask[256] = {};
    char gateway[256] = {};
};

struct AdapterSlot {
    static constexpr int MaxAddresses = 32;
    char description[132] = {};
    char addresses[MaxAddresses][64] = {};
    int addressCount = 0;
};

class AdapterList final {
public:
    static constexpr int MaxSlots = 20;

    // Rebuilds the list and the table from the network environment. When the source cannot
    // be read the list keeps its previous entries (the table is zeroed in any case).
    void EnumerateAdapters(vx::platform::NetworkSource& source);

    const std::vector<AdapterEntry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    int size() const { return static_cast<int>(m_entries.size()); }
    std::string address(int index) const;
    // Index of the first adapter with this address, or -1.
    int findByAddress(const std::string& address) const;

    // The address table; a slot with an empty description ends it for readers.
    const std::array<AdapterSlot, MaxSlots>& addressTable() const { return m_slots; }
    // Index of the slot holding this address among its addresses, or -1.
    int findSlotWithAddress(const std::string& address) const;

    // Combo box items 1 to n (item 0 is "所有网卡"): "[ address ] [ description ]".
    std::vector<std::string> adapterItems() const;

private:
    std::vector<AdapterEntry> m_entries;
    std::array<AdapterSlot, MaxSlots> m_slots{};
};

} // namespace vx::discovery

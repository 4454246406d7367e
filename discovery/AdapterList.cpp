#include "discovery/AdapterList.h"

#include "platform/CodePage.h"

#include <cstring>

namespace vx::discovery {
namespace {

constexpr const char* NoAddress = "0.0.0.0";

} // namespace

void AdapterList::EnumerateAdapters(vx::platform::NetworkSource& source)
{
    // The table is zeroed before the source is read, so a failed read leaves the old list next to
    // an empty table.
    m_slots = {};
    std::vector<vx::platform::AdapterInfo> adapters;
    if (!source.adapters(adapters))
        return; // the list keeps what the previous enumeration produced

    m_entries.clear();
    int slotCounter = 0;
    for (const vx::platform::AdapterInfo& adapter : adapters) {
        AdapterEntry entry;
        const int slotIndex = slotCounter; // this adapter's slot if it turns out usable
        // Once MaxSlots adapters have proved usable, later adapters get no slot but can still join
        // the list.
        AdapterSlot* slot = slotIndex < MaxSlots ? &m_slots[static_cast<size_t>(slotIndex)] : nullptr;
        vx::platform::CopyToField(entry.description, adapter.description);
        if (slot)
            vx::platform::CopyToField(slot->description, adapter.description);
        for (const vx::platform::AdapterAddress& address : adapter.addresses) {
            // Each address overwrites the entry's address and mask, so the entry ends with the
            // last pair of the adapter's list.
            vx::platform::CopyToField(entry.address, address.ip);
            vx::platform::CopyToField(entry.mask, address.mask);
            if (slot && address.ip != NoAddress && slot->addressCount < AdapterSlot::MaxAddresses) {
                vx::platform::CopyToField(slot->addresses[slot->addressCount], address.ip);
                ++slot->addressCount;
            }
        }
        if (!adapter.gateways.empty())
            vx::platform::CopyToField(entry.gateway, adapter.gateways.front());
        const std::string_view chosen = vx::platform::FieldText(entry.address);
        if (!chosen.empty() && chosen != NoAddress) {
            m_entries.push_back(entry);
            slotCounter = slotIndex + 1;
        } else if (slot) {
            // The next adapter takes this slot over; nothing of this one may stay in it.
            *slot = AdapterSlot{};
        }
    }
}

std::string AdapterList::address(int index) const
{
    // Out-of-range indexes, including any index on an empty list, give an empty string.
    if (index < 0 || index >= size())
        return {};
    return std::string(vx::platform::FieldText(m_entries[static_cast<size_t>(index)].address));
}

int AdapterList::findByAddress(const std::string& address) const
{
    for (int i = 0; i < size(); ++i)
        if (vx::platform::FieldText(m_entries[static_cast<size_t>(i)].address) == address)
            return i;
    return -1;
}

int AdapterList::findSlotWithAddress(const std::string& address) const
{
    for (int i = 0; i < MaxSlots; ++i) {
        const AdapterSlot& slot = m_slots[static_cast<size_t>(i)];
        // The first slot with an empty description ends the scan, even if later slots hold
        // addresses.
        if (slot.description[0] == '\0')
            break;
        for (int a = 0; a < slot.addressCount; ++a)
            if (vx::platform::FieldText(slot.addresses[a]) == address)
                return i;
    }
    return -1;
}

std::vector<std::string> AdapterList::adapterItems() const
{
    std::vector<std::string> items;
    for (const AdapterEntry& entry : m_entries)
        items.push_back("[ " + std::string(vx::platform::FieldText(entry.address)) + " ] [ " +
                        std::string(vx::platform::FieldText(entry.description)) + " ]");
    return items;
}

} // namespace vx::discovery

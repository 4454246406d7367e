/*
 * Keeps a set of address strings in which duplicates collapse; each member that touches the set
 * holds m_lock.
 */
#include "discovery/SeenAddresses.h"

#include "discovery/AdapterList.h"
#include "platform/CodePage.h"
#include "sdk/netsdk/SearchRecord.h"

namespace vx::discovery {

void SeenAddresses::clear()
{
    std::lock_guard guard(m_lock);
    m_addresses.clear();
}

void SeenAddresses::add(std::string_view address)
{
    // This check needs no shared state, so it happens before the lock is taken.
    if (address.empty() || address == "0.0.0.0")
        return;
    std::lock_guard guard(m_lock);
    m_addresses.emplace(address);
}

void SeenAddresses::addAnswer(const SearchRecord& answer) { add(vx::platform::FieldText(answer.ipAddress)); }

void SeenAddresses::addOwnAddresses(const AdapterList& adapters)
{
    for (const AdapterEntry& entry : adapters.entries()) {
        add(vx::platform::FieldText(entry.address));
        add(vx::platform::FieldText(entry.gateway));
    }
    // An adapter's further addresses are only in the address table.
    for (const AdapterSlot& slot : adapters.addressTable()) {
        // The table ends at the first slot with an empty description, and only the first
        // addressCount addresses of a slot are read.
        if (slot.description[0] == '\0')
            break;
        for (int a = 0; a < slot.addressCount; ++a)
            add(vx::platform::FieldText(slot.addresses[a]));
    }
}

bool SeenAddresses::contains(std::string_view address) const
{
    std::lock_guard guard(m_lock);
    // A std::string is built for the lookup because the set is keyed by std::string.
    return m_addresses.contains(std::string(address));
}

size_t SeenAddresses::size() const
{
    std::lock_guard guard(m_lock);
    return m_addresses.size();
}

} // namespace vx::discovery

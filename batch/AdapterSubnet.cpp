/*
 * Finds the adapter slot that holds the search address, then compares the device address's prefix
 * with that of each of the slot's addresses, up to its count but never past its capacity.
 */
#include "batch/AdapterSubnet.h"

#include "settings/NextFreeAddress.h"
#include "discovery/AdapterList.h"
#include "platform/CodePage.h"

#include <string>

namespace vx::batch {

int OnAdapterSubnet(const vx::discovery::AdapterList& adapters, std::string_view searchAddress,
                    std::string_view deviceAddress)
{
    const int slot = adapters.findSlotWithAddress(std::string(searchAddress));
    const std::string devicePrefix = vx::settings::AddressPrefix(deviceAddress);
    if (slot < 0 || devicePrefix.empty())
        return 0;
    const vx::discovery::AdapterSlot& entry = adapters.addressTable()[static_cast<size_t>(slot)];
    for (int i = 0; i < entry.addressCount && i < vx::discovery::AdapterSlot::MaxAddresses; ++i)
        if (vx::settings::AddressPrefix(vx::platform::FieldText(entry.addresses[i])) == devicePrefix)
            return 1;
    return 0;
}

} // namespace vx::batch

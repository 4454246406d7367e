/*
 * Picks which records of a search need a new address and gives them one. InAddressConflict and
 * OffAdapterSubnets test a record, and AssignImageTestAddress then writes its new address, mask
 * and gateway. The assignment also records each address it hands out in `taken`, so a later record
 * of the same search gets a different host number.
 */
#include "video/ImageTestAddressing.h"

#include "settings/NextFreeAddress.h"

#include <cstring>

namespace vx::video {

bool InAddressConflict(const std::vector<DevicePtr>& records, size_t index)
{
    // Each call compares against every other record, so the two records sharing an address both
    // report a conflict.
    const std::string address = RecordText(*records[index], records[index]->ipAddress);
    for (size_t other = 0; other < records.size(); ++other)
        if (other != index && RecordText(*records[other], records[other]->ipAddress) == address)
            return true;
    return false;
}

bool OffAdapterSubnets(std::string_view address, const std::vector<std::string>& adapterAddresses)
{
    // Only the part before the last "." is compared, so any host number inside an adapter's subnet
    // counts as on it.
    const std::string prefix = vx::settings::AddressPrefix(address);
    for (const std::string& adapter : adapterAddresses)
        if (vx::settings::AddressPrefix(adapter) == prefix)
            return false;
    return true;
}

bool AssignImageTestAddress(DeviceRecord& record, vx::settings::AddressAssignSettings& settings,
                            std::string_view firstAdapterAddress, vx::discovery::SeenAddresses& taken)
{
    // Sets start-address mode in the caller's settings, and this stays set for the calls that
    // follow.
    settings.mode = 1;
    if (settings.subnetMask[0] == '\0')
        std::strncpy(settings.subnetMask, "255.255.255.0", sizeof settings.subnetMask - 1);
    const std::string prefix = vx::settings::AddressPrefix(firstAdapterAddress);
    // With no prefix for the first adapter nothing is assigned, though the mask written above
    // stays in the settings.
    if (prefix.empty())
        return false;
    // Without a start address the numbering starts in the adapter's subnet.
    if (settings.startAddress[0] == '\0')
        std::strncpy(settings.startAddress, (prefix + "3").c_str(), sizeof settings.startAddress - 1);
    const auto hostOf = [](std::string_view address) {
        return std::string(address.substr(vx::settings::AddressPrefix(address).size()));
    };
    // The new address is the adapter's prefix and the host number found: that is what must be free.
    const auto isTaken = [&](std::string_view candidate) { return taken.contains(prefix + hostOf(candidate)); };
    std::string found;
    if (vx::settings::NextFreeAddress(settings, found, firstAdapterAddress, isTaken) != vx::settings::NextAddressFound)
        return false;
    const std::string address = prefix + hostOf(found);
    // Entered at once, so the next record assigned in this cycle skips it.
    taken.add(address);
    SetRecordText(record, record.ipAddress, address);
    // The mask is read only up to its first NUL or the end of the array, which also covers a mask
    // that fills the field.
    SetRecordText(record, record.subnetMask, std::string(settings.subnetMask, strnlen(settings.subnetMask, sizeof settings.subnetMask)));
    SetRecordText(record, record.gateway, prefix + "1");
    return true;
}

} // namespace vx::video

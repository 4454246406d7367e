#pragma once
// The image test's address rules for the records of one search: a record is in conflict when
// another record of the same search holds its address, and off-subnet when the part of its
// address before the last "." is that of no adapter address. Such a record gets a new address
// in the first adapter's subnet (the assignment's start-address mode, the host number skipping
// every taken address: each answer of the cycle's search, recorders and decoders included, the
// PC's own addresses and those handed out before it), the mask setting ("255.255.255.0" when
// empty) and the gateway with host number 1.
//
// Thread: the image test's search thread (the records are its own until it hands them on).

#include "device/DeviceRecord.h"
#include "discovery/SeenAddresses.h"
#include "settings/ConfigSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::video {

// Login state of a record that is being moved to a new address (not logged in this cycle).
inline constexpr LoginState ReAddressed = LoginState::ReAddressed;

bool InAddressConflict(const std::vector<DevicePtr>& records, size_t index);
bool OffAdapterSubnets(std::string_view address, const std::vector<std::string>& adapterAddresses);

// Fills the record's address, mask and gateway and enters the address into `taken`; false when
// no host number is free (the record keeps its address).
bool AssignImageTestAddress(DeviceRecord& record, vx::settings::AddressAssignSettings& settings,
                            std::string_view firstAdapterAddress, vx::discovery::SeenAddresses& taken);

} // namespace vx::video

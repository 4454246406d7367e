#pragma once
// Whether a device lies in a subnet of the chosen adapter: the chosen adapter is the one whose
// address list holds the search address; the device is on it when one of its addresses has the
// same prefix (the text up to the last ".") as the device's address.

#include <string_view>

namespace vx::discovery {
class AdapterList;
}

namespace vx::batch {

// 1 on the chosen adapter's subnet, else 0 (also when no adapter holds the search address).
int OnAdapterSubnet(const vx::discovery::AdapterList& adapters, std::string_view searchAddress,
                    std::string_view deviceAddress);

} // namespace vx::batch

#pragma once
// The virtual PC of a lab as the simulator describes it to the SDK: its adapters (with
// descriptions, addresses, masks and gateways) and its local host address. Carried as text
// lines in a LabInfo frame; the parser takes nothing it has not checked.

#include "platform/NetworkEnvironment.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::netsdk::wire {

constexpr size_t MaxLabAdapters = 32;
constexpr size_t MaxLabAddressesPerAdapter = 16;
constexpr size_t MaxLabGatewaysPerAdapter = 8;
constexpr size_t MaxLabNameBytes = 255;

struct LabNetwork {
    std::vector<vx::platform::AdapterInfo> adapters;
    std::string localHostAddress;
};

std::string FormatLabInfo(const LabNetwork& network);
bool ParseLabInfo(std::string_view text, LabNetwork& network);

} // namespace vx::netsdk::wire

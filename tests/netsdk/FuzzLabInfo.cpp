// Fuzz target: the lab description text (LabInfo) as the SDK reads it from the simulator. A
// text that parses must come back identical after formatting and parsing again, and never
// hold more adapters or addresses than the limits.

#include "sdk/netsdk/wire/LabInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vx::netsdk::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    LabNetwork network;
    if (!ParseLabInfo(text, network))
        return 0;
    if (network.adapters.size() > MaxLabAdapters)
        __builtin_trap();
    for (const auto& adapter : network.adapters)
        if (adapter.addresses.size() > MaxLabAddressesPerAdapter || adapter.gateways.size() > MaxLabGatewaysPerAdapter)
            __builtin_trap();
    const std::string formatted = FormatLabInfo(network);
    LabNetwork again;
    if (!ParseLabInfo(formatted, again) || FormatLabInfo(again) != formatted)
        __builtin_trap();
    return 0;
}

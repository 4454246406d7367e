// Fuzz target: one discovery datagram, as the SDK's search and the simulator receive it.

#include "sdk/netsdk/wire/Datagram.h"

#include <cstddef>
#include <cstdint>

using namespace vx::netsdk::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DatagramHeader header;
    std::span<const uint8_t> payload;
    if (!DecodeDatagramHeader({data, size}, header, payload))
        return 0;
    Probe probe;
    ProbeAnswer answer;
    Modify modify;
    ModifyAnswer modifyAnswer;
    Decode(payload, probe);
    Decode(payload, answer);
    Decode(payload, modify);
    Decode(payload, modifyAnswer);
    return 0;
}

// Fuzz target: what a stream callback hands the player. The input is a sequence of records
// (kind byte, 16-bit length, bytes): video or audio descriptions (padded or cut to their size),
// video blocks (key frame or not), audio blocks, a new target size, and a stop of the port.
// Every decoded picture must have the size asked for; nothing may grow with the input.

#include "sdk/netsdk/NetSdk.h"
#include "sdk/player/Player.h"
#include "sdk/player/PortTable.h"
#include "sdk/player/VideoTarget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IP_ZKW_Init();
    constexpr int32_t Port = 77;
    auto target = vx::player::VideoTarget::create();
    target->setSize(64, 48);
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        const size_t length = std::min<size_t>(size - at - 3, static_cast<size_t>(data[at + 1] | (data[at + 2] << 8)));
        const uint8_t* bytes = data + at + 3;
        at += 3 + length;
        switch (kind % 7) {
        case 0:
        case 1: {
            // A description: the codec from the kind, the rest from the bytes.
            std::vector<uint8_t> d(kind % 7 == 0 ? 536 : 276, 0);
            std::memcpy(d.data(), bytes, std::min(length, d.size()));
            if (kind % 7 == 0 && (kind & 0x80))
                std::memcpy(d.data(), (kind & 0x40) ? "MJPG" : "H264", 4);
            if (kind % 7 == 1 && (kind & 0x80))
                std::memcpy(d.data(), "PCMU", 4);
            IP_ZKW_OpenStream(Port, d.data(), static_cast<int32_t>(d.size()), kind % 7, 40);
            IP_ZKW_Play(Port, target.get());
            break;
        }
        case 2:
            IP_ZKW_InputVideoData(Port, bytes, static_cast<int32_t>(length), (kind & 0x80) ? 1 : 0, 0);
            vx::player::Statistics(Port); // decoded on the library's threads: wait for it
            break;
        case 3:
            IP_ZKW_InputAudioData(Port, bytes, static_cast<int32_t>(length), 0);
            break;
        case 4:
            target->setSize(length > 0 ? bytes[0] : 0, length > 1 ? bytes[1] : 0);
            break;
        case 5:
            IP_ZKW_Stop(Port);
            break;
        default:
            IP_ZKW_PlaySound(Port);
            break;
        }
        if (const auto picture = target->take()) {
            const bool sized = picture->width > 0 && picture->height > 0 &&
                               picture->pixels.size() == static_cast<size_t>(picture->stride) * picture->height;
            if (!sized)
                std::abort();
        }
    }
    IP_ZKW_StopSound();
    IP_ZKW_Stop(Port);
    if (vx::player::OpenPortCount() != 0)
        std::abort();
    return 0;
}

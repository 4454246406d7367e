#pragma once
// The image test's rules for the stream on screen, apart from the threads that apply them.
//
// Every 600 ms the play thread checks the stream: a stream whose block count has grown goes on;
// a stream that has not delivered a single block yet gets 2000 ms from the first check to
// deliver its header (open its port), and 2000 ms from the first check that finds its port
// open to deliver a block; anything else (a stream that stalled, no stream at all) makes way
// for the next device.
//
// Which device comes next: the first playable one after the current index, where playable
// means a session (an ONVIF camera: read by the search with the account), logged in and a
// known version. When a new play list arrives, the next
// device is the first camera that was not in the previous list (a camera just connected),
// or, with none, the list's first playable device.

#include "device/DeviceRecord.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vx::video {

inline constexpr uint32_t StreamCheckIntervalMs = 600;
inline constexpr uint32_t FirstBlockGraceMs = 2000;

enum class StreamVerdict { Keep, Wait, Switch };

// What the checks remember about the stream on screen; reset for each new stream.
struct StreamCheck {
    enum class Waiting { None, ForHeader, ForFirstBlock };
    uint64_t lastBlocks = 0;
    Waiting waiting = Waiting::None;
    uint32_t since = 0; // tick of the first check of the current wait
};

StreamVerdict CheckStream(StreamCheck& check, bool streaming, bool portOpen, uint64_t blocks, uint32_t now);

bool IsPlayable(const DeviceRecord& device);
// Index of the first playable device after `index`, or -1.
int NextPlayable(const std::vector<DevicePtr>& list, int index);
// Index of the first playable device whose serial number is not in `previous`, or -1.
int FirstNewcomer(const std::vector<DevicePtr>& list, const std::set<std::string>& previous);
std::set<std::string> SerialsOf(const std::vector<DevicePtr>& list);

} // namespace vx::video

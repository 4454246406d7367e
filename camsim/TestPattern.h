#pragma once
// The picture every virtual camera streams: colour bars, a bar that sweeps across and back once
// per loop (so the loop joins without a jump), and a dark band at the top with the camera's
// address and its clock. Drawn into planar YUV 4:2:0 frames.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::camsim {

struct YuvFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v; // full, half and half resolution planes, no padding
};

YuvFrame MakeYuvFrame(int width, int height);

// Frame `index` of a loop of `loopFrames`; `clock` is the text shown under the address.
void DrawTestPattern(YuvFrame& frame, int index, int loopFrames, const std::string& address,
                     const std::string& clock);

// "YYYY-MM-DD hh:mm:ss" of civil seconds since 1970.
std::string ClockLabel(int64_t civilSeconds);

} // namespace vx::camsim

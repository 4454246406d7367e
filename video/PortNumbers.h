#pragma once
// Player port numbers. The grid's ports come from one counter shared by every grid, the image
// test's from its own; both run from 1000 to 9999 and wrap. The counters are atomic because
// the stream callbacks that draw from them run on several SDK threads at once. The single view
// picks a random port from 1 to 10000.

#include <cstdint>

namespace vx::video {

int32_t NextGridPort();
int32_t NextImageTestPort();
// The next value of a 1000-9999 counter; exposed for its test.
int32_t NextWrappedPort(int32_t current);
// Port from a random value of 0 to 32767 (the single view's scheme).
int32_t SingleViewPort(int random);
int32_t RandomSingleViewPort();

} // namespace vx::video

#pragma once
// The device list of a batch benchmark: one SDK search of the camsim daemon's fleet, every
// result a row, every row ticked (no logins after it).

namespace vx::core {
class ToolCore;
}

namespace vx::bench {

// False when the search did not find `cameras` devices within its time.
bool FillTickedTable(vx::core::ToolCore& core, int cameras, double scale);

} // namespace vx::bench

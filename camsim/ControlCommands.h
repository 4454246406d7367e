#pragma once
// The text command language of the simulator's control channel (docs/camsim.md): one command
// line in, one answer text out. A camera is named by "#<index>" or by its serial number.

#include <functional>
#include <string>

namespace vx::camsim {

class Simulator;

// The answer starts with "ok" or "error: ...". shutdown (may be empty) runs for "shutdown".
std::string RunControlCommand(Simulator& simulator, const std::string& line, const std::function<void()>& shutdown);

} // namespace vx::camsim

#pragma once
// Client side of the simulator's control channel: sends command lines to a running simulator
// (daemon or in-process) and returns its answers. Used by tests and by `camsim --control`.

#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/wire/Frame.h"

#include <cstdint>
#include <string>

namespace vx::camsim {

class ControlClient final {
public:
    // False when the simulator cannot be reached within the wall timeout.
    bool connect(uint32_t ip, uint16_t port, int timeoutWallMs = 3000);
    // The answer text, or "error: ..." when the channel failed.
    std::string command(const std::string& line, int timeoutWallMs = 5000);

private:
    netsdk::UniqueFd m_fd;
    netsdk::wire::FrameReader m_reader;
};

} // namespace vx::camsim

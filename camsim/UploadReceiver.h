#pragma once
// The camera's end of one file upload on a session: answers the announcement, takes the chunks
// in order and confirms them, and reports the file stored, acting out the camera's upload
// faults (refuse, break off half-way, stall half-way, take silently). Configuration and audio
// files are kept in memory; a firmware package goes to an anonymous memory file (as a camera
// takes a package into its RAM), to be checked with the firmware library once it is complete.

#include "camsim/Fleet.h"
#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/Frame.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::camsim {

struct CompletedUpload {
    netsdk::wire::FileKind kind = netsdk::wire::FileKind::Config;
    std::string name;
    std::vector<uint8_t> bytes; // configuration and audio files
    netsdk::UniqueFd package;   // firmware: the whole package, at offset 0
    uint32_t size = 0;
};

class UploadReceiver final {
public:
    struct Output {
        std::vector<std::pair<netsdk::wire::FrameType, std::vector<uint8_t>>> frames; // to the SDK
        bool broken = false;   // a chunk out of order: the peer breaks the protocol
        bool completed = false; // take() now yields the file
    };

    // An announcement; it replaces an upload still in progress on this connection. Without
    // room for it (the simulator's bound on packages held at once) it is refused as too large.
    Output begin(const netsdk::wire::FileBegin& message, const Faults& faults, bool room);
    Output chunk(const netsdk::wire::FileChunk& message);
    CompletedUpload take();

private:
    enum class Mode { Normal, FailHalfway, StallHalfway, Silent };
    enum class Phase { Idle, Receiving, Done };

    bool store(std::span<const uint8_t> data);

    Phase m_phase = Phase::Idle;
    Mode m_mode = Mode::Normal;
    uint32_t m_transfer = 0;
    uint32_t m_received = 0;
    CompletedUpload m_upload;
};

} // namespace vx::camsim

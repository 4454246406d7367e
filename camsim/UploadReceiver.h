#pragma once
// The camera's end of one file upload on a session: answers the announcement, takes the chunks
// in order and confirms them, and reports the file stored, acting out the camera's upload
// faults (refuse, break off half-way, stall half-way, take silently). Configuration and audio
// files are kept in memory; a firmware package is checked as it arrives (the firmware library's
// streamed check keeps its head and its CRCs, not its bytes), so that hundreds of large
// packages at once cost the simulator a few KiB each.

#include "camsim/Fleet.h"
#include "firmware/FmwStreamCheck.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/Frame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx::camsim {

struct CompletedUpload {
    netsdk::wire::FileKind kind = netsdk::wire::FileKind::Config;
    std::string name;
    std::vector<uint8_t> bytes; // configuration and audio files
    // Firmware: every byte of the package went through it.
    std::unique_ptr<firmware::FmwStreamCheck> package;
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

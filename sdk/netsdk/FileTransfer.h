#pragma once
// One file on its way to a camera over a logged-in session: announced, sent in chunks read
// straight from the file as the connection drains, confirmed by the camera. Loop thread only;
// the session turns the outcome into status event 14 or 15 and, for a firmware package, into
// the upgrade state and progress.

#include "sdk/netsdk/Socket.h"
#include "sdk/netsdk/wire/FileMessages.h"
#include "sdk/netsdk/wire/Frame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::netsdk {

// Nominal ms without a transfer frame from the camera after which the transfer has failed.
constexpr uint32_t TransferSilenceMs = 30000;
// Chunk frames are added to a session's output while less than this is waiting to be sent.
// Small, because a hundred cameras take a package at once: each session's buffer stays within a
// few hundred KiB (the socket's own buffer keeps the connection busy between refills).
constexpr size_t TransferLowWater = 64u << 10;
// The data of one chunk frame (the wire allows up to wire::MaxChunkBytes).
constexpr uint32_t TransferChunkBytes = 32u << 10;
static_assert(TransferChunkBytes <= wire::MaxChunkBytes);

class FileTransfer final {
public:
    enum class Outcome { Running, Stored, Failed, NotTaken };

    // Opens the file (path in the system code page) and checks its size against the kind's
    // limit: 0, or IP_NET_DVR_ERR_FILE.
    static int Open(const char* path, wire::FileKind kind, std::unique_ptr<FileTransfer>& out);

    wire::FileKind kind() const { return m_kind; }
    uint32_t size() const { return m_size; }
    uint32_t confirmed() const { return m_confirmed; }
    Outcome outcome() const { return m_outcome; }

    // The FileBegin payload; the transfer starts waiting for the camera's answer.
    std::vector<uint8_t> begin(uint32_t id, uint32_t now);
    // A transfer frame from the camera. False for a frame that is not well formed (the
    // connection is then broken); frames of another transfer are ignored.
    bool onFrame(const wire::Frame& frame, uint32_t now);
    // Appends chunk frames to `out` while fewer than TransferLowWater bytes wait in it.
    void fill(std::vector<uint8_t>& out, size_t waiting);
    // Fails the transfer when the camera has been silent for too long.
    void tick(uint32_t now);
    void fail() { m_outcome = Outcome::Failed; }

private:
    FileTransfer(UniqueFd file, wire::FileKind kind, uint32_t size, std::string name);

    UniqueFd m_file;
    const wire::FileKind m_kind;
    const uint32_t m_size;
    const std::string m_name;
    uint32_t m_id = 0;
    bool m_accepted = false;
    uint32_t m_sent = 0;
    uint32_t m_confirmed = 0;
    uint32_t m_lastHeard = 0;
    Outcome m_outcome = Outcome::Running;
};

} // namespace vx::netsdk

/*
 * Carries one upload on a session through its phases. begin resets the state and answers the
 * announcement. chunk checks each piece against the expected offset, stores it and reports
 * progress. take then hands over the finished file. The mode chosen at begin from the faults
 * decides what happens once the data passes half the announced size.
 */
#include "camsim/UploadReceiver.h"

#include <new>

namespace vx::camsim {

namespace wire = vx::netsdk::wire;

namespace {

template <typename Message>
std::pair<wire::FrameType, std::vector<uint8_t>> frame(wire::FrameType type, const Message& message)
{
    return {type, wire::Encode(message)};
}

} // namespace

UploadReceiver::Output UploadReceiver::begin(const wire::FileBegin& message, const Faults& faults, bool room)
{
    Output out;
    m_phase = Phase::Idle;
    // The reset comes first, so a new announcement discards the previous upload even when it is
    // refused itself. Chunks that carry the old transfer number are then dropped.
    m_upload = {};
    m_transfer = message.transfer;
    m_received = 0;
    if (faults.refuseUpload) {
        out.frames.push_back(frame(wire::FrameType::FileAnswer, wire::FileAnswer{message.transfer, wire::FileAnswerStatus::Refused}));
        return out;
    }
    m_upload.kind = message.kind;
    m_upload.name = message.name;
    m_upload.size = message.size;
    if (message.kind == wire::FileKind::Firmware) {
        // The checker is allocated without throwing, so a failed allocation ends in the TooLarge
        // answer, just as having no room does.
        if (room)
            m_upload.package.reset(new (std::nothrow) firmware::FmwStreamCheck);
        if (!m_upload.package) {
            out.frames.push_back(frame(wire::FrameType::FileAnswer, wire::FileAnswer{message.transfer, wire::FileAnswerStatus::TooLarge}));
            return out;
        }
    } else {
        m_upload.bytes.reserve(message.size);
    }
    // The faults are checked in this order: failUpload wins over stallUpload, and both win over
    // noProgress.
    m_mode = faults.failUpload ? Mode::FailHalfway : faults.stallUpload ? Mode::StallHalfway
             : faults.noProgress ? Mode::Silent : Mode::Normal;
    m_phase = Phase::Receiving;
    out.frames.push_back(frame(wire::FrameType::FileAnswer, wire::FileAnswer{message.transfer, wire::FileAnswerStatus::Accepted}));
    return out;
}

bool UploadReceiver::store(std::span<const uint8_t> data)
{
    if (m_upload.package)
        m_upload.package->feed(data.data(), data.size());
    else
        m_upload.bytes.insert(m_upload.bytes.end(), data.begin(), data.end());
    return true;
}

UploadReceiver::Output UploadReceiver::chunk(const wire::FileChunk& message)
{
    Output out;
    if (message.transfer != m_transfer)
        return out; // a chunk of an upload this camera has given up: dropped
    if (m_phase != Phase::Receiving)
        return out;
    // Example: with size 10 and 4 bytes received, a chunk must have offset 4 and at most 6 bytes.
    // Anything else marks the peer broken and leaves the state unchanged.
    if (message.offset != m_received || message.data.size() > m_upload.size - m_received) {
        out.broken = true;
        return out;
    }
    // Half is rounded down. For size 9 the threshold is 4, so the chunk that brings the total to 5
    // or more triggers a half-way fault and is not stored.
    const bool pastHalf = m_received + message.data.size() > m_upload.size / 2;
    if (pastHalf && m_mode == Mode::StallHalfway) {
        m_phase = Phase::Done; // the rest is taken off the wire, never stored nor confirmed
        return out;
    }
    if (pastHalf && m_mode == Mode::FailHalfway) {
        m_phase = Phase::Done;
        out.frames.push_back(frame(wire::FrameType::FileResult, wire::FileResult{m_transfer, wire::FileResultStatus::Failed}));
        return out;
    }
    if (!store(message.data)) {
        m_phase = Phase::Done;
        out.frames.push_back(frame(wire::FrameType::FileResult, wire::FileResult{m_transfer, wire::FileResultStatus::Failed}));
        return out;
    }
    m_received += static_cast<uint32_t>(message.data.size());
    // Silent mode stores every chunk but sends neither progress nor result, and it never sets
    // completed.
    if (m_mode == Mode::Silent) {
        if (m_received == m_upload.size)
            m_phase = Phase::Done; // kept, but never reported
        return out;
    }
    out.frames.push_back(frame(wire::FrameType::FileProgress, wire::FileProgress{m_transfer, m_received}));
    if (m_received == m_upload.size) {
        m_phase = Phase::Done;
        out.frames.push_back(frame(wire::FrameType::FileResult, wire::FileResult{m_transfer, wire::FileResultStatus::Stored}));
        out.completed = true;
    }
    return out;
}

// Moves the file out, which leaves m_upload empty until the next begin.
CompletedUpload UploadReceiver::take() { return std::move(m_upload); }

} // namespace vx::camsim

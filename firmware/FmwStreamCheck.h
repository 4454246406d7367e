#pragma once
// The check of a package whose bytes arrive once and in order, without holding them: a camera
// taking an upload. The package's head is kept (its header, at least the first 8 KiB that an
// older "FIRMWARE88" header needs, at most HeadLimit bytes); every byte passes through the
// file and image CRCs as it arrives (FmwPayloadCrcs.h). At the end the head is validated as
// FmwOpenFile validates a file, and the CRCs are compared: the same verdict for the same bytes,
// with memory bounded by the head whatever the size of the package.
//
// One limit a file does not have: a text must lie within the kept head. A package whose header
// (header_size) is larger than HeadLimit, or whose texts lie past its header, fails with error
// 22 as a file whose text cannot be read.

#include "firmware/FmwLayout.h"
#include "firmware/FmwPackage.h"
#include "firmware/FmwRangeCrc.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vx::firmware {

class FmwStreamCheck final {
public:
    static constexpr size_t HeadLimit = 1u << 20;
    // Kept whatever the header says: the size CheckLegacyHeader reads.
    static constexpr size_t MinimumHead = 8192;

    // The next bytes of the package.
    void feed(const uint8_t* data, size_t size);
    uint64_t received() const { return m_received; }
    // The first bytes of the package, as many as were kept.
    std::span<const uint8_t> head() const { return m_head; }

    // After the last byte: the open package (its header; close it with FmwClose) or null with
    // the library's error in `error`, as FmwOpenFile gives them for the same bytes in a file.
    FmwPackage* finish(int* error);
    // Whether finish() needed a byte that arrived but was not kept (the limit above): its error
    // is then 12 or 22 where a file of the same bytes may be accepted or fail a later check.
    bool readPastHead() const { return m_readPastHead; }

private:
    // How much of the head to keep, once the fixed area tells the header's size.
    size_t headWanted() const;

    std::vector<uint8_t> m_head;
    uint64_t m_received = 0;
    std::optional<FmwRangeCrc> m_crcs; // once the fixed area has arrived
    stHdrFa m_fixedArea{};
    bool m_readPastHead = false;
};

} // namespace vx::firmware

#pragma once
// A camera of the in-process simulator whose stream is recorded, so that tests feed the player
// the same blocks one by one and know what to expect.

#include "tests/netsdk/LabFixture.h"

#include <cstdint>
#include <vector>

namespace vx::player::test {

struct Block {
    std::vector<uint8_t> data;
    int32_t field = 0;
};

struct Recording {
    std::vector<uint8_t> header; // 848 bytes
    std::vector<Block> video;    // from the first key frame on
    std::vector<Block> audio;
};

// Feeds one video block to the port and waits until it is decoded, as a live stream paced by
// its camera gives the decoder the time of a frame; the input call's result.
int32_t FeedDecoded(int32_t port, const Block& block, size_t length);
inline int32_t FeedDecoded(int32_t port, const Block& block) { return FeedDecoded(port, block, block.data.size()); }

class RecordedStreamTest : public vx::netsdk::test::LabTest {
protected:
    void startCamera();
    // At least `videoBlocks` video blocks and `audioBlocks` audio blocks of the stream.
    Recording record(int stream, size_t videoBlocks, size_t audioBlocks = 0);

    int session = 0;
};

} // namespace vx::player::test

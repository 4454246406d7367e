#pragma once

#include <cstdint>

// Figures of ISO/IEC 18004 (QR Code model 2) that the encoder works from: symbol capacity,
// error-correction block structure and alignment-pattern centres, per version 1..40 and per
// error-correction level (index 0 = L, 1 = M, 2 = Q, 3 = H).
namespace QrTables {

constexpr int kMinVersion = 1;
constexpr int kMaxVersion = 40;
constexpr int kLevelCount = 4;
constexpr int kMaxAlignmentPositions = 7;

// All codewords (data + error correction) that a symbol of the version holds.
int TotalCodewords(int version);
// Error-correction codewords of each block at the level.
int EccCodewordsPerBlock(int version, int level);
// Number of error-correction blocks at the level.
int BlockCount(int version, int level);
// Data codewords of the version at the level: total minus every block's error correction.
int DataCodewords(int version, int level);
// Alignment-pattern centre coordinates of the version (the first one is 6); returns their count,
// 0 for version 1.
int AlignmentPositions(int version, const uint8_t** positions);

}  // namespace QrTables

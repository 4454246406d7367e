#include "labels/QrStandardTables.h"

namespace QrTables {
namespace {

// Table 1 of the standard: codewords per version (index 0 unused).
constexpr int16_t kTotalCodewords[kMaxVersion + 1] = {
    0,    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,
    581,  655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828,
    1921, 2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

// Table 9 of the standard: error-correction codewords per block, by level L, M, Q, H.
constexpr int8_t kEccPerBlock[kLevelCount][kMaxVersion + 1] = {
    {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0,  13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}};

// Table 9 of the standard: number of blocks (both sizes together), by level L, M, Q, H.
constexpr int8_t kBlockCount[kLevelCount][kMaxVersion + 1] = {
    {0,  1,  1,  1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8,  9,  9,  10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0,  1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0,  1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81}};

// Annex E of the standard: row/column coordinates of the alignment-pattern centres.
constexpr uint8_t kAlignment[kMaxVersion + 1][kMaxAlignmentPositions + 1] = {
    {0},
    {0},
    {2, 6, 18},
    {2, 6, 22},
    {2, 6, 26},
    {2, 6, 30},
    {2, 6, 34},
    {3, 6, 22, 38},
    {3, 6, 24, 42},
    {3, 6, 26, 46},
    {3, 6, 28, 50},
    {3, 6, 30, 54},
    {3, 6, 32, 58},
    {3, 6, 34, 62},
    {4, 6, 26, 46, 66},
    {4, 6, 26, 48, 70},
    {4, 6, 26, 50, 74},
    {4, 6, 30, 54, 78},
    {4, 6, 30, 56, 82},
    {4, 6, 30, 58, 86},
    {4, 6, 34, 62, 90},
    {5, 6, 28, 50, 72, 94},
    {5, 6, 26, 50, 74, 98},
    {5, 6, 30, 54, 78, 102},
    {5, 6, 28, 54, 80, 106},
    {5, 6, 32, 58, 84, 110},
    {5, 6, 30, 58, 86, 114},
    {5, 6, 34, 62, 90, 118},
    {6, 6, 26, 50, 74, 98, 122},
    {6, 6, 30, 54, 78, 102, 126},
    {6, 6, 26, 52, 78, 104, 130},
    {6, 6, 30, 56, 82, 108, 134},
    {6, 6, 34, 60, 86, 112, 138},
    {6, 6, 30, 58, 86, 114, 142},
    {6, 6, 34, 62, 90, 118, 146},
    {7, 6, 30, 54, 78, 102, 126, 150},
    {7, 6, 24, 50, 76, 102, 128, 154},
    {7, 6, 28, 54, 80, 106, 132, 158},
    {7, 6, 32, 58, 84, 110, 136, 162},
    {7, 6, 26, 54, 82, 110, 138, 166},
    {7, 6, 30, 58, 86, 114, 142, 170}};

bool ValidVersion(int version) { return version >= kMinVersion && version <= kMaxVersion; }
bool ValidLevel(int level) { return level >= 0 && level < kLevelCount; }

}  // namespace

int TotalCodewords(int version)
{
    return ValidVersion(version) ? kTotalCodewords[version] : 0;
}

int EccCodewordsPerBlock(int version, int level)
{
    return ValidVersion(version) && ValidLevel(level) ? kEccPerBlock[level][version] : 0;
}

int BlockCount(int version, int level)
{
    return ValidVersion(version) && ValidLevel(level) ? kBlockCount[level][version] : 0;
}

int DataCodewords(int version, int level)
{
    if (!ValidVersion(version) || !ValidLevel(level))
        return 0;
    return kTotalCodewords[version] - kEccPerBlock[level][version] * kBlockCount[level][version];
}

int AlignmentPositions(int version, const uint8_t** positions)
{
    if (!ValidVersion(version)) {
        *positions = nullptr;
        return 0;
    }
    *positions = &kAlignment[version][1];
    return kAlignment[version][0];
}

}  // namespace QrTables

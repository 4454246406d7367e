// The standard's tables checked against the symbol geometry they describe.
#include "labels/QrStandardTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Modules left for codewords once the function patterns of the version are drawn, counted on a
// plain grid: finders with separators, format areas and the dark module, timing patterns,
// alignment patterns that do not touch a finder, version information from version 7.
int FreeModules(int version)
{
    // Side length is 4 per version plus 17, so version 1 gives 21 and version 40 gives 177; the
    // grid is indexed used[x][y].
    const int n = version * 4 + 17;
    std::vector<std::vector<bool>> used(static_cast<size_t>(n), std::vector<bool>(static_cast<size_t>(n), false));
    // Coordinates outside the grid are ignored, so the pattern loops below need no edge checks of
    // their own, and marking a module twice does no harm.
    auto mark = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < n && y < n)
            used[x][y] = true;
    };
    // Each 8×8 block covers a 7×7 finder and its one-module separator, in three corners only; the
    // bottom-right corner has none.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            mark(x, y);
            mark(n - 1 - x, y);
            mark(x, n - 1 - y);
        }
    }
    // Timing row and column at index 6 run the full width; the parts inside finders are already
    // marked.
    for (int k = 0; k < n; ++k) {
        mark(k, 6);
        mark(6, k);
    }
    // Format area beside the top-left finder: nine modules down column 8 and nine along row 8,
    // meeting at (8, 8).
    for (int k = 0; k < 9; ++k) {
        mark(8, k);
        mark(k, 8);
    }
    // Eight-module format copies beside the other two finders; the column run from n-1 up to n-8
    // also covers the dark module at (8, n-8).
    for (int k = 0; k < 8; ++k) {
        mark(n - 1 - k, 8);
        mark(8, n - 1 - k);
    }
    const uint8_t* positions = nullptr;
    const int count = QrTables::AlignmentPositions(version, &positions);
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b) {
            const int cx = positions[a];
            const int cy = positions[b];
            // A centre is dropped when it falls in a finder corner, e.g. version 2 has positions
            // {6, 18} and n = 25, so (6,6), (18,6) and (6,18) are skipped and only (18,18) is
            // drawn.
            const bool nearFinder = (cx < 9 && cy < 9) || (cx > n - 9 && cy < 9) || (cx < 9 && cy > n - 9);
            if (nearFinder)
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    mark(cx + dx, cy + dy);
        }
    }
    // Two 6×3 version blocks: columns 0-5 of rows n-11 to n-9, and the same area transposed in the
    // top-right corner.
    if (version >= 7) {
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 3; ++j) {
                mark(i, n - 11 + j);
                mark(n - 11 + j, i);
            }
        }
    }
    int free = 0;
    for (int x = 0; x < n; ++x)
        free += static_cast<int>(std::count(used[x].begin(), used[x].end(), false));
    return free;
}

TEST(QrStandardTablesTest, CodewordsFillTheSymbolUpToRemainderBits)
{
    // Each version checks that the free area holds exactly the table's codeword count plus the
    // standard's remainder bits.
    for (int version = 1; version <= 40; ++version) {
        SCOPED_TRACE(version);
        const int free = FreeModules(version);
        // Integer division drops the modules that do not fill a whole codeword; those are the
        // remainder bits checked below.
        EXPECT_EQ(QrTables::TotalCodewords(version), free / 8);
        // remainder bits of the standard: 0, 7 (2-6), 0 (7-13), 3 (14-20), 4 (21-27), 3 (28-34), 0
        const int remainder = version == 1    ? 0
                              : version <= 6  ? 7
                              : version <= 13 ? 0
                              : version <= 20 ? 3
                              : version <= 27 ? 4
                              : version <= 34 ? 3
                                              : 0;
        EXPECT_EQ(free % 8, remainder);
    }
}

TEST(QrStandardTablesTest, BlocksSplitEveryLevelSensibly)
{
    for (int version = 1; version <= 40; ++version) {
        // Starts far above any real count so level 0 always passes the strictly decreasing check.
        int previousData = 1 << 30;
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
            const int blocks = QrTables::BlockCount(version, level);
            const int ecc = QrTables::EccCodewordsPerBlock(version, level);
            const int data = QrTables::DataCodewords(version, level);
            EXPECT_GE(ecc, 7);
            EXPECT_LE(ecc, 30);
            EXPECT_GT(data, 0);
            // Every codeword is either data or one block's error-correction words, so the two must
            // add up to the symbol's total.
            EXPECT_EQ(data + blocks * ecc, QrTables::TotalCodewords(version));
            EXPECT_LT(data, previousData) << "each level carries fewer data codewords than the one before";
            previousData = data;
            // Blocks differ by at most one data codeword, and the longest block fits 153 bytes.
            EXPECT_LE((data + blocks - 1) / blocks + ecc, 153);
        }
        if (version > 1) {
            // Level 3 capacity must grow strictly with each version.
            EXPECT_GT(QrTables::DataCodewords(version, 3), QrTables::DataCodewords(version - 1, 3));
        }
    }
    // Fixed values at both ends of the table anchor the loop checks.
    EXPECT_EQ(QrTables::DataCodewords(40, 0), 2956);
    EXPECT_EQ(QrTables::DataCodewords(1, 3), 9);
    // Versions outside 1-40 yield 0 instead of reading past the tables.
    EXPECT_EQ(QrTables::TotalCodewords(0), 0);
    EXPECT_EQ(QrTables::DataCodewords(41, 0), 0);
}

TEST(QrStandardTablesTest, AlignmentCentresAreEvenlySpacedFromTheFarEnd)
{
    // Version 1 has no alignment pattern and is checked separately after the loop.
    for (int version = 2; version <= 40; ++version) {
        SCOPED_TRACE(version);
        const uint8_t* positions = nullptr;
        const int count = QrTables::AlignmentPositions(version, &positions);
        // One more centre every 7 versions: version 2 gives 2, version 7 gives 3, version 40 gives
        // 7.
        ASSERT_EQ(count, version / 7 + 2);
        EXPECT_EQ(positions[0], 6);
        // The last centre sits 7 modules in from the far edge, e.g. version 2: 25 - 7 = 18.
        EXPECT_EQ(positions[count - 1], version * 4 + 17 - 7);
        // Spacing is taken from the far end; only the gap after the first centre may differ, and
        // it must be at least 12.
        const int step = positions[count - 1] - positions[count - 2];
        EXPECT_EQ(step % 2, 0);
        for (int i = 2; i < count; ++i)
            EXPECT_EQ(positions[i] - positions[i - 1], step);
        EXPECT_GE(positions[1] - positions[0], 12);
    }
    const uint8_t* positions = nullptr;
    // Version 1 reports a count of 0.
    EXPECT_EQ(QrTables::AlignmentPositions(1, &positions), 0);
}

}  // namespace

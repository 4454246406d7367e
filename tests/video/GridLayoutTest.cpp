// The grid's side for a device count, each cell's rectangle, and the port counters.

#include "video/GridLayout.h"
#include "video/PortNumbers.h"

#include <gtest/gtest.h>

namespace vx::video {
namespace {

// The side is the smallest square side that holds the count, with 1 for zero devices and a cap of
// 16. So 225 devices give 15, and 226 or 400 give 16.
TEST(GridLayoutTest, SideIsTheSmallestSquareThatHoldsTheDevicesUpTo16)
{
    struct Case {
        int devices;
        int side;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {225, 15}, {226, 16}, {250, 16}, {400, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(GridSide(c.devices), c.side) << c.devices;
}

TEST(GridLayoutTest, CellsAreTruncatedStepsWithAFivePixelGapAndTheLastOnesKeptInside)
{
    // Each cell starts at the truncated step times its index plus 5 and spans the step minus 5. So
    // with step 333, x runs 5, 338, 671 and every width is 328.
    const QRect client(0, 0, 1000, 700);
    struct Case {
        int row, column;
        QRect cell;
    } cases[] = {
        // 1000 / 3 = 333.33, 700 / 3 = 233.33
        {0, 0, QRect(5, 5, 328, 228)},
        {1, 1, QRect(338, 238, 328, 228)},
        // x 666 + 333 = 999 < 1000 stays; y 466 + 233 = 699 < 700 stays
        {2, 2, QRect(671, 471, 328, 228)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridCell(client, 3, c.row, c.column), c.cell) << c.row << "," << c.column;
    // 1000 / 4 = 250: the last column ends at the client's right edge and loses a pixel.
    EXPECT_EQ(GridCell(client, 4, 0, 3), QRect(755, 5, 244, 170));
    // A single cell over 800 by 600 ends with x plus width at 799, one pixel inside the client.
    EXPECT_EQ(GridCell(QRect(0, 0, 800, 600), 1, 0, 0), QRect(5, 5, 794, 594));
}

// NextGridPort advances a shared counter through NextWrappedPort. SingleViewPort maps 0 to 32767
// linearly onto 1 to 10000, so 16383 gives 5000.
TEST(PortNumbersTest, CountersWrapFrom9999To1000AndTheSingleViewPortRunsFrom1To10000)
{
    EXPECT_EQ(NextWrappedPort(1000), 1001);
    EXPECT_EQ(NextWrappedPort(9998), 9999);
    EXPECT_EQ(NextWrappedPort(9999), 1000);
    EXPECT_EQ(SingleViewPort(0), 1);
    EXPECT_EQ(SingleViewPort(32767), 10000);
    EXPECT_EQ(SingleViewPort(16383), 5000);
    const int32_t first = NextGridPort();
    EXPECT_GE(first, 1000);
    EXPECT_EQ(NextGridPort(), NextWrappedPort(first));
    for (int i = 0; i < 50; ++i) {
        const int32_t p = RandomSingleViewPort();
        EXPECT_GE(p, 1);
        EXPECT_LE(p, 10000);
    }
}

} // namespace
} // namespace vx::video

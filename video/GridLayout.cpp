/*
 * Gives the grid's geometry: GridSide picks the side n for a device count, then GridCell is called
 * for each row and column with that n over the same client rectangle.
 */
#include "video/GridLayout.h"

namespace vx::video {

int GridSide(int deviceCount)
{
    int side = 1;
    // The smallest side whose square holds the count, with growth stopping once the square reaches
    // MaxGridDevices: 10 devices give 4 (9 < 10), 250 give 16 (225 < 250, 256 ≥ 250), and 0 or 1
    // give 1.
    while (side * side < deviceCount && side * side < MaxGridDevices)
        ++side;
    return side;
}

QRect GridCell(const QRect& client, int side, int row, int column)
{
    const double cellWidth = static_cast<double>(client.width()) / side;
    const double cellHeight = static_cast<double>(client.height()) / side;
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();
    const int x = client.left() + static_cast<int>(column * cellWidth);
    const int y = client.top() + static_cast<int>(row * cellHeight);
    int w = static_cast<int>(cellWidth);
    int h = static_cast<int>(cellHeight);
    // Cells in the last column or row are clipped so that they end one pixel inside the client
    // area.
    if (x + w >= right)
        w = right - x - 1;
    if (y + h >= bottom)
        h = bottom - y - 1;
    return QRect(x + 5, y + 5, w - 5, h - 5);
}

} // namespace vx::video

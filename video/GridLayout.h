#pragma once
// The grid's geometry: the side n of the n × n grid for a number of devices (at most 16, for
// 250 devices), and each cell's rectangle inside the client area, with its 5-pixel gap.

#include <QRect>

namespace vx::video {

inline constexpr int MaxGridDevices = 250;

int GridSide(int deviceCount);
// The cell of row i, column j of an n × n grid over `client`.
QRect GridCell(const QRect& client, int side, int row, int column);

} // namespace vx::video

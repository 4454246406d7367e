#pragma once
// The motion grid: a black area of red cell outlines in which active cells are green. A left
// press strictly inside a cell toggles that cell; a press on an outline, in a gap or outside
// every cell does nothing, and there is no dragging. While disabled the grid takes no mouse
// input.
//
// Cell layout, with the client area W x H and C columns, R rows: w = W / C, h = H / R
// (single precision); cell (r, c) spans left = trunc(c*w + 1), top = trunc(r*h + 1),
// right = trunc(left + w - 2), bottom = trunc(top + h - 2), which leaves about two pixels
// between cells. Cells are numbered row by row from the top left.

#include <QWidget>

#include <array>
#include <cstdint>
#include <span>

namespace vx::config::editor {

class WarningBlock final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellCapacity = 400;
    // Place and size in the page's client area (pixels).
    static constexpr int kLeft = 370;
    static constexpr int kTop = 50;
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 220;

    struct Cell {
        int left, top, right, bottom;
        // Strictly inside the edges: the outline itself is not part of the cell.
        bool containsStrictly(QPoint point) const
        {
            return point.x() > left && point.x() < right && point.y() > top && point.y() < bottom;
        }
    };

    // Columns and rows of a grid size index ("22X18", "4X4", "4X3", "3X3", "3X2", "2X2",
    // "1X1"); any other index lays the grid out as 3 x 3.
    static QSize GridShape(int sizeIndex);

    explicit WarningBlock(QWidget* parent = nullptr);

    // Stores the grid size, lays the cells out again and repaints.
    void setGridSize(int sizeIndex);
    int gridSize() const { return m_sizeIndex; }
    // The 400 cell states (1 active).
    void loadCells(std::span<const uint8_t, kCellCapacity> cells);
    int cellCount() const { return m_cellCount; }
    bool isActive(int cell) const { return m_states[cell] != 0; }
    const Cell& cell(int index) const { return m_cells[index]; }

signals:
    void cellToggled(int cell, bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutCells();

    int m_sizeIndex = 3;
    int m_cellCount = 0;
    std::array<uint8_t, kCellCapacity> m_states{};
    std::array<Cell, kCellCapacity> m_cells{};
};

} // namespace vx::config::editor

/*
 * Lays out up to 400 cell rectangles for the chosen grid shape, paints them, and on a left press
 * flips one cell's state and emits cellToggled. Rectangles are recomputed when the shape or widget
 * size changes. States are indexed row by row and are not cleared by a shape change.
 */
#include "config/editor/WarningBlock.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vx::config::editor {

QSize WarningBlock::GridShape(int sizeIndex)
{
    static constexpr QSize kShapes[] = {{22, 18}, {4, 4}, {4, 3}, {3, 3}, {3, 2}, {2, 2}, {1, 1}};
    // An index outside 0..6, such as -1 or 7, falls back to 3 x 3, the same shape as the default
    // index 3.
    return sizeIndex >= 0 && sizeIndex < static_cast<int>(std::size(kShapes)) ? kShapes[sizeIndex] : QSize(3, 3);
}

WarningBlock::WarningBlock(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    // paintEvent fills the whole area black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layOutCells();
}

void WarningBlock::setGridSize(int sizeIndex)
{
    m_sizeIndex = sizeIndex;
    layOutCells();
    update();
}

void WarningBlock::loadCells(std::span<const uint8_t, kCellCapacity> cells)
{
    std::copy(cells.begin(), cells.end(), m_states.begin());
    update();
}

void WarningBlock::layOutCells()
{
    const QSize shape = GridShape(m_sizeIndex);
    const int columns = shape.width();
    const int rows = shape.height();
    const float w = static_cast<float>(width()) / static_cast<float>(columns);
    const float h = static_cast<float>(height()) / static_cast<float>(rows);
    // The largest shape, 22 x 18, gives 396 cells, which fits the 400-entry arrays.
    m_cellCount = columns * rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            Cell& cell = m_cells[r * columns + c];
            // For 3 x 3 on 250 x 220, w is about 83.33, so cell (0,1) has left = trunc(84.33) = 84
            // and right = trunc(84 + 81.33) = 165.
            cell.left = static_cast<int>(static_cast<float>(c) * w + 1.0f);
            cell.top = static_cast<int>(static_cast<float>(r) * h + 1.0f);
            cell.right = static_cast<int>(static_cast<float>(cell.left) + w - 2.0f);
            cell.bottom = static_cast<int>(static_cast<float>(cell.top) + h - 2.0f);
        }
}

void WarningBlock::resizeEvent(QResizeEvent* event)
{
    layOutCells();
    QWidget::resizeEvent(event);
}

void WarningBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    // States beyond m_cellCount are kept but not painted.
    for (int i = 0; i < m_cellCount; ++i) {
        const Cell& cell = m_cells[i];
        const QRect area(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
        if (m_states[i])
            painter.fillRect(area, QColor(0, 255, 0));
        painter.drawRect(area);
    }
}

void WarningBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    for (int i = 0; i < m_cellCount; ++i)
        if (m_cells[i].containsStrictly(point)) {
            // The loop stops at the first cell containing the point, so one press flips at most
            // one cell.
            m_states[i] = m_states[i] ? 0 : 1;
            update();
            emit cellToggled(i, m_states[i] != 0);
            return;
        }
}

} // namespace vx::config::editor

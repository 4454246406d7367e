/*
 * Records rows of table controls as offsets from each row's highest control. On each arrange it
 * shows or hides whole rows, moves the shown ones into consecutive slots one step apart, and
 * converts dialog units to pixels with the page font.
 */
#include "config/editor/RowStack.h"

#include "config/editor/CConfigPage.h"
#include "resources/DialogTemplate.h"

#include <algorithm>
#include <climits>

namespace vx::config::editor {

RowStack::RowStack(const CConfigPage& page, std::span<const PageControl> table, int firstRowY, int step)
    : m_page(page), m_table(table), m_firstRowY(firstRowY), m_step(step)
{
}

void RowStack::addRow(int key, std::initializer_list<int> ids)
{
    Row row{key, {}};
    int top = INT_MAX;
    for (int id : ids) {
        const auto line = std::find_if(m_table.begin(), m_table.end(), [id](const PageControl& l) { return l.id == id; });
        Q_ASSERT(line != m_table.end());
        // The row's top is its highest control, so offsets are never negative. For example, a
        // field at y 49 with its caption at 51 gives offsets 0 and 2.
        top = std::min(top, line->y);
        row.controls.push_back({id, line->y});
    }
    for (Placed& placed : row.controls)
        placed.offset -= top;
    m_rows.push_back(std::move(row));
}

int RowStack::arrange(const std::function<bool(int key)>& shown) const
{
    const res::DialogUnits units(m_page.font());
    int slot = 0;
    int bottom = units.toPixelsY(m_firstRowY);
    for (const Row& row : m_rows) {
        const bool visible = shown(row.key);
        // Hidden rows take no slot. With first row 32 and step 17, if row 0 is hidden, row 1 moves
        // up to 32.
        const int top = m_firstRowY + slot * m_step;
        for (const Placed& placed : row.controls) {
            QWidget* widget = m_page.controlWidget(placed.id);
            widget->setVisible(visible);
            // Only y changes; x stays where the table placed it.
            widget->move(widget->x(), units.toPixelsY(top + placed.offset));
            if (visible)
                bottom = std::max(bottom, widget->y() + widget->height());
        }
        if (visible)
            ++slot;
    }
    return bottom;
}

} // namespace vx::config::editor

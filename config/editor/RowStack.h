#pragma once
// A column of page rows that closes up when rows are hidden: the rows that show follow each
// other one step apart from the column's first row, each keeping its controls' offsets from
// the page table (captions a little lower than their controls). Hidden rows are only hidden:
// their controls still store what they are given.

#include "config/editor/PageControls.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

namespace vx::config::editor {

class CConfigPage;

class RowStack {
public:
    // `firstRowY` and `step` in dialog units; the rows' controls come from `table`.
    RowStack(const CConfigPage& page, std::span<const PageControl> table, int firstRowY, int step);

    // Appends a row known by `key` with the table controls `ids`.
    void addRow(int key, std::initializer_list<int> ids);
    // Shows each row for which `shown(key)` holds and stacks them; returns the bottom of the
    // last row shown in pixels (the first row's top when none shows).
    int arrange(const std::function<bool(int key)>& shown) const;

private:
    struct Placed {
        int id;
        int offset;  // dialog units below the row's top
    };
    struct Row {
        int key;
        std::vector<Placed> controls;
    };
    const CConfigPage& m_page;
    std::span<const PageControl> m_table;
    int m_firstRowY;
    int m_step;
    std::vector<Row> m_rows;
};

} // namespace vx::config::editor

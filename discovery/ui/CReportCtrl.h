#pragma once
// The device list (control 1000): a report view on the device table with a check box in
// front of every row, grid lines and full-row selection. Cells whose link text is not empty
// are drawn as links (blue, underlined). Header clicks change nothing (rows keep their
// insertion order), the space key is swallowed so ticks change only by mouse, and while a
// command runs a click on a check box is consumed (a click elsewhere in the row still
// selects it).

#include "discovery/DeviceTable.h"

#include <QTableView>

#include <functional>

namespace vx::discovery {

class LinkCellDelegate;

class CReportCtrl final : public QTableView {
    Q_OBJECT
public:
    static constexpr int ControlId = 1000;
    // Column widths in pixels, columns 0 to 9 of the device table.
    static constexpr int ColumnWidths[DeviceTable::ColumnCount] = {125, 80, 90, 180, 240, 180, 180, 125, 145, 115};

    explicit CReportCtrl(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Asked on every click: true while a command runs (ticks are then locked).
    void setBusyProbe(std::function<bool()> busy);
    // Re-creates the link fonts from the list's current font.
    void RefreshLinkStyle();
    // The first selected row, or -1.
    int firstSelectedRow() const;

signals:
    void rowDoubleClicked(int row);
    void rowRightClicked(int row, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LinkCellDelegate* m_delegate;
};

} // namespace vx::discovery

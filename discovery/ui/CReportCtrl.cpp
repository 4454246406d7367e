/*
 * Sets up the device list view and turns its events into row signals. The constructor fixes the
 * table's look and installs a link delegate built on the device table's link-text role. setModel
 * applies the fixed column widths, and the busy probe and fonts are handed through to that
 * delegate. Space is swallowed, and double clicks and context menus become row signals.
 */
#include "discovery/ui/CReportCtrl.h"

#include "discovery/ui/LinkCellDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vx::discovery {

CReportCtrl::CReportCtrl(QWidget* parent)
    : QTableView(parent)
    , m_delegate(new LinkCellDelegate(DeviceTable::LinkTextRole, this))
{
    // The object name carries the control id as text, e.g. "1000".
    setObjectName(QString::number(ControlId));
    setItemDelegate(m_delegate);
    setShowGrid(true);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Without this call the delegate's fonts stay default-constructed and rows keep the header's
    // default height.
    RefreshLinkStyle();
}

void CReportCtrl::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Widths are applied after the base setModel, since the header has sections only once a model
    // is set, and they are reapplied on every model change.
    for (int column = 0; column < DeviceTable::ColumnCount; ++column)
        setColumnWidth(column, ColumnWidths[column]);
}

void CReportCtrl::setBusyProbe(std::function<bool()> busy)
{
    m_delegate->setBusyProbe(std::move(busy));
}

void CReportCtrl::RefreshLinkStyle()
{
    m_delegate->setListFont(font());
    // A row is the font's line height plus 4 pixels, e.g. 16 + 4 = 20.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    viewport()->update();
}

int CReportCtrl::firstSelectedRow() const
{
    if (!selectionModel())
        return -1;
    // selectedRows follows selection order, not row order, so the smallest row is searched; with
    // no selection the result stays -1.
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void CReportCtrl::keyPressEvent(QKeyEvent* event)
{
    // Accepting Space here keeps the base view from toggling the current row's check box by
    // keyboard.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The index is taken before the base handler runs; a double click below the last row emits
    // nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit rowDoubleClicked(index.row());
}

void CReportCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // The global position is mapped into the viewport to find the row; the event is not passed on
    // to the base class.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid())
        emit rowRightClicked(index.row(), event->globalPos());
}

} // namespace vx::discovery

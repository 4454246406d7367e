#pragma once
// The device table: the rows of the device list, top to bottom, as a Qt model. A row holds
// ten cells (text and link text), its tick state and the DeviceRecord it shows; the table holds
// one reference to each record (shared: lists and threads hold their own) and lets them go in
// ClearTable. Rows are appended at the end of a search
// and removed all at once; between two searches only cell texts and ticks change.
//
// Thread: every method runs on the thread that owns the model (the UI thread). Background
// threads change cells through row-update events (access/WindowEvents.h) that the window
// applies with ApplyRowUpdate of DiscoveryCore.
//
// Notifications: besides the model signals, itemChanged(row, tickChanged, ticked) is emitted
// for every change of a row: a tick change (tickChanged true, with the new state) or a cell
// change (tickChanged false). The window keeps its ticked count from it.

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

#include "device/DeviceRecord.h"

namespace vx::access {
class DeviceList;
class RowUpdatePoster;
} // namespace vx::access

namespace vx::discovery {

class DeviceTable final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 10;
    static constexpr int LinkTextRole = Qt::UserRole + 1;

    explicit DeviceTable(QObject* parent = nullptr);
    ~DeviceTable() override;

    // Model interface.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Row access of the device list.
    int InsertRow(int index, const QString& text, const QString& linkText);
    bool SetCell(int row, int column, const QString& text, const QString& linkText = QString());
    QString GetCellText(int row, int column) const;
    QString GetCellLinkText(int row, int column) const;
    int RowCount() const;
    DevicePtr RowDevice(int row) const;
    // The row whose item data is the device, or -1 (the device is not in the table).
    int RowOf(const DeviceRecord* device) const;
    // Makes the device the row's item data; the table holds it until ClearTable.
    void SetRowDevice(int row, DevicePtr device);
    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);
    // The view re-creates its link fonts on this signal; the model has no styling of its own.
    void RefreshLinkStyle();

    // Table operations.
    // A new record from a search result: zeroed, the 4068 bytes copied, row and original row
    // set to the current number of rows, user "admin", password "739105". Null when memory
    // is exhausted. The table holds it until ClearTable.
    DevicePtr CreateRecord(const SearchRecord& found);
    // A row for every record of the working list; the later device of an address conflict is
    // flagged, shows "IP地址冲突" and leaves the working list.
    void InsertFoundDevices(vx::access::DeviceList& working, const vx::access::RowUpdatePoster& rows);
    // Flags the devices of the working list that share an address with a flagged device of
    // another serial number. Returns 1 when one was flagged, else 0.
    int MarkConflictPeers(vx::access::DeviceList& working, const vx::access::RowUpdatePoster& rows);
    // 1 when another row shows the same address with a different serial number; 0 otherwise
    // (and for no record).
    int HasIpConflict(const DeviceRecord* device) const;
    // 0 and the record of the first row with this session handle; -2 none; -1 no output.
    int FindByHandle(int handle, DevicePtr* out) const;
    // Logs out every session, lets every record go and removes every row. With KeepSessions
    // the sessions stay open for whoever still holds their records (the image test).
    enum class Sessions { LogOut, Keep };
    void ClearTable(Sessions sessions = Sessions::LogOut);

    static QString AllNetworkText(const DeviceRecord& device);

signals:
    void itemChanged(int row, bool tickChanged, bool ticked);
    void linkStyleRefreshRequested();

private:
    struct Cell {
        QString text;
        QString link;
    };
    struct Row {
        Cell cells[ColumnCount];
        bool ticked = false;
        DevicePtr device;
    };

    bool validCell(int row, int column) const;
    void cellChanged(int row, int column);
    void adopt(const DevicePtr& device);
    void reindexRows();

    std::vector<Row> m_rows;
    // Every record of the table: those shown by rows and those created and not yet shown.
    std::vector<DevicePtr> m_records;
    std::unordered_map<const DeviceRecord*, int> m_rowOf;
};

} // namespace vx::discovery

// The device record, the table model and the table operations, without a network.

#include "access/DeviceList.h"
#include "access/HeadlessWindowPort.h"
#include "access/RowUpdatePoster.h"
#include "device/DeviceRecord.h"
#include "discovery/DeviceTable.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <cstring>

namespace vx::discovery::test {
using namespace vx::test;
namespace {

// Looks up a resource string by its ID, so the expected texts follow the string tables.
QString Text(uint32_t id) { return vx::res::LoadText(id); }

// Builds a search result the way the SDK would deliver one; the port is 8000 and the MAC address
// is fixed.
SearchRecord Found(const char* serial, const char* address, uint8_t marker = 0, uint8_t enabled = 0)
{
    SearchRecord r;
    // Every byte is filled with 0x5A before the fields are set, so any byte the helper leaves
    // alone carries a recognizable value that the byte-for-byte comparison in the first test can
    // check.
    std::memset(&r, 0x5A, sizeof r); // bytes the tool does not use must come through unchanged
    vx::platform::CopyToField(r.serialNumber, serial);
    vx::platform::CopyToField(r.deviceType, "IPC");
    vx::platform::CopyToField(r.userName, "");
    vx::platform::CopyToField(r.password, "");
    vx::platform::CopyToField(r.ipAddress, address);
    vx::platform::CopyToField(r.macAddress, "00:11:22:33:44:55");
    vx::platform::CopyToField(r.cloudId, "");
    // The marker and the enabled byte decide the all-network cell that appears once the record
    // becomes a row.
    r.allNetMarker = marker;
    r.allNetEnabled = enabled;
    r.port = 8000;
    return r;
}

class DeviceTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        // Row updates are posted to the headless port, and its handler writes them into the table.
        rows.setTarget(&port);
        port.rowUpdateHandler = [this](const vx::access::RowUpdate& u) {
            const int row = table.RowOf(u.device().get());
            // The handler looks up the row through the record; an update for a record that has no
            // row gives -1 and is dropped.
            if (row >= 0)
                table.SetCell(row, u.column(), u.text());
        };
    }
    // Creates a record through the table and puts it on the working list, but shows no row until
    // `insertAll` runs.
    DevicePtr add(const char* serial, const char* address, uint8_t marker = 0, uint8_t enabled = 0)
    {
        DevicePtr d = table.CreateRecord(Found(serial, address, marker, enabled));
        working.append(d);
        return d;
    }
    void insertAll()
    {
        // Rows are inserted before conflicts are marked, so the conflict status has rows to land
        // on.
        table.InsertFoundDevices(working, rows);
        table.MarkConflictPeers(working, rows);
        // Row updates reach the table only through posted events, so they have to be processed
        // before the test reads any cell.
        QCoreApplication::processEvents();
    }

    vx::access::HeadlessWindowPort port;
    vx::access::RowUpdatePoster rows;
    vx::access::DeviceList working;
    DeviceTable table;
};

TEST_F(DeviceTableTest, CreateRecordKeepsTheDeliveredBytesAndSetsCredentials)
{
    // A row already exists, so the new record is given row 1 as both its row and its original row.
    table.InsertRow(0, QStringLiteral("x"), QString());
    const SearchRecord found = Found("SN1", "192.168.1.10");
    DevicePtr d = table.CreateRecord(found);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->row.load(), 1);
    EXPECT_EQ(d->originalRow.load(), 1);
    // CreateRecord overwrites the SDK's credentials with admin / 739105.
    EXPECT_STREQ(d->userName, "admin");
    EXPECT_STREQ(d->password, "739105");
    // Everything but the two credentials is byte for byte what the SDK delivered.
    SearchRecord expected = found;
    // The record's credentials are patched into the expected copy, so the memcmp below checks
    // every other byte, the 0x5A filler included.
    std::memcpy(expected.userName, d->userName, sizeof expected.userName);
    std::memcpy(expected.password, d->password, sizeof expected.password);
    EXPECT_EQ(std::memcmp(static_cast<SearchRecord*>(d.get()), &expected, sizeof expected), 0);
    // The search record sits at offset zero of the device record, so a pointer to one is also a
    // pointer to the other.
    EXPECT_EQ(reinterpret_cast<const char*>(d.get()), reinterpret_cast<const char*>(static_cast<SearchRecord*>(d.get())));
    // The tool's own state starts at zero.
    EXPECT_EQ(d->sessionHandle.load(), 0);
    EXPECT_EQ(d->currentVersion[0], '\0');
    EXPECT_EQ(d->statusText[0], u'\0');
    for (const auto& flag : d->replyFlags)
        EXPECT_EQ(flag.load(), ReplyFlagState::Waiting);
}

TEST_F(DeviceTableTest, StatusTextIsCutAndKeepsItsLastCharacterZero)
{
    DevicePtr d = table.CreateRecord(Found("SN1", "1.1.1.1"));
    // 400 characters are cut to 255, and index 255 stays zero, so the buffer always ends with a
    // terminator.
    SetStatusText(*d, std::u16string(400, u'状'));
    EXPECT_EQ(StatusText(*d).size(), 255u);
    EXPECT_EQ(d->statusText[255], u'\0');
    SetStatusText(*d, u"短");
    EXPECT_EQ(StatusText(*d), u"短");
}

TEST_F(DeviceTableTest, FoundDevicesBecomeRowsWithTheirCells)
{
    // 0xFF with 1 shows enabled, 0xFF with 0 shows disabled, and a 0x00 marker shows unsupported
    // whatever the enabled byte says.
    add("SN1", "192.168.1.10", 0xFF, 1);
    add("SN2", "192.168.1.11", 0xFF, 0);
    add("SN3", "192.168.1.12", 0x00, 1); // without the marker the mode is not supported
    insertAll();

    ASSERT_EQ(table.RowCount(), 3);
    const uint32_t allNet[] = {ids::AllNetworkEnabled, ids::AllNetworkDisabled, ids::AllNetworkUnsupported};
    for (int row = 0; row < 3; ++row) {
        DevicePtr d = table.RowDevice(row);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->row.load(), row);
        EXPECT_EQ(d->originalRow.load(), row);
        EXPECT_EQ(table.GetCellLinkText(row, 0), QStringLiteral("http://") + table.GetCellText(row, 0));
        EXPECT_EQ(table.GetCellText(row, 2), Text(allNet[row]));
        EXPECT_EQ(table.GetCellText(row, 3), Text(ids::LoggingIn));
        EXPECT_EQ(table.GetCellText(row, 7), QStringLiteral("00:11:22:33:44:55"));
        EXPECT_EQ(table.GetCellText(row, 8), QStringLiteral("SN%1").arg(row + 1));
        EXPECT_EQ(table.GetCellText(row, 9), QStringLiteral("IPC"));
        // The version, the column after it and the title stay empty until a login has read them.
        for (int column : {4, 5, 6})
            EXPECT_TRUE(table.GetCellText(row, column).isEmpty());
    }
    EXPECT_EQ(working.size(), 3u);
}

TEST_F(DeviceTableTest, AddressConflictsFlagBothDevicesAndLeaveTheWorkingList)
{
    DevicePtr a = add("SN1", "192.168.1.20");
    DevicePtr b = add("SN2", "192.168.1.21");
    DevicePtr c = add("SN3", "192.168.1.20");
    DevicePtr d = add("SN4", "192.168.1.20");
    insertAll();

    EXPECT_EQ(working.snapshot(), std::vector<DevicePtr>{b});
    for (DevicePtr flagged : {a, c, d}) {
        EXPECT_EQ(flagged->ipConflict.load(), 1);
        EXPECT_EQ(table.GetCellText(flagged->row.load(), 3), Text(ids::IpConflict));
    }
    EXPECT_EQ(b->ipConflict.load(), 0);
    EXPECT_EQ(table.HasIpConflict(b.get()), 0);
    EXPECT_EQ(table.HasIpConflict(a.get()), 1);
    // A null record counts as having no conflict.
    EXPECT_EQ(table.HasIpConflict(nullptr), 0);
    // The return value counts newly flagged devices, and a second pass finds none.
    EXPECT_EQ(table.MarkConflictPeers(working, rows), 0); // nothing left to flag
}

TEST_F(DeviceTableTest, FindByHandleReturnsTheFirstRowWithTheHandle)
{
    add("SN1", "1.1.1.1")->sessionHandle.store(7);
    add("SN2", "1.1.1.2")->sessionHandle.store(9);
    add("SN3", "1.1.1.3")->sessionHandle.store(9);
    insertAll();
    struct Case {
        int handle;
        bool withOutput;
        int expected;
        int row;
    } cases[] = {{9, true, 0, 1}, {7, true, 0, 0}, {5, true, -2, -1}, {9, false, -1, -1}};
    for (const Case& c : cases) {
        DevicePtr out;
        EXPECT_EQ(table.FindByHandle(c.handle, c.withOutput ? &out : nullptr), c.expected) << c.handle;
        if (c.row >= 0) {
            EXPECT_EQ(out, table.RowDevice(c.row));
        }
    }
}

TEST_F(DeviceTableTest, ModelShowsCellsTicksHeadersAndReportsChanges)
{
    QSignalSpy changes(&table, &DeviceTable::itemChanged);
    ASSERT_EQ(table.InsertRow(0, QStringLiteral("192.168.1.10"), QStringLiteral("http://192.168.1.10")), 0);
    ASSERT_EQ(table.InsertRow(1, QStringLiteral("192.168.1.11"), QString()), 1);
    // A row can only be inserted at or before the current row count, so 5 with two rows gives -1.
    EXPECT_EQ(table.InsertRow(5, QStringLiteral("x"), QString()), -1);
    const QModelIndex first = table.index(0, 0);
    EXPECT_EQ(table.data(first, DeviceTable::LinkTextRole).toString(), QStringLiteral("http://192.168.1.10"));
    EXPECT_EQ(table.data(first, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(table.flags(first) & Qt::ItemIsUserCheckable);

    // A tick through the model emits `itemChanged` with the row; its second argument is true for
    // this tick change, while the cell write below sends false.
    EXPECT_TRUE(table.setData(first, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(table.IsTicked(0));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(changes.at(0).at(1).toBool());
    EXPECT_TRUE(changes.at(0).at(2).toBool());
    table.SetTicked(0, true); // no change, no notification
    EXPECT_EQ(changes.count(), 1);

    // Writing a cell replaces its link text; an empty one makes it a plain cell.
    EXPECT_TRUE(table.SetCell(0, 0, QStringLiteral("plain")));
    EXPECT_TRUE(table.GetCellLinkText(0, 0).isEmpty());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.at(1).at(1).toBool());
    // Columns run from 0 to 9 and rows from 0 to 1 here, so both writes fall outside the table and
    // are refused.
    EXPECT_FALSE(table.SetCell(0, 10, QStringLiteral("x")));
    EXPECT_FALSE(table.SetCell(2, 0, QStringLiteral("x")));

    EXPECT_EQ(table.headerData(0, Qt::Horizontal).toString(), Text(ids::ColumnIpAddress));
    EXPECT_EQ(table.headerData(9, Qt::Horizontal).toString(), Text(ids::ColumnDeviceType));
    const auto alignment = [&](int column) {
        return table.data(table.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    // Columns 4 and 5 are left-aligned, while the status column 3 is centred.
    EXPECT_EQ(alignment(4), Qt::AlignLeft);
    EXPECT_EQ(alignment(5), Qt::AlignLeft);
    EXPECT_EQ(alignment(3), Qt::AlignHCenter);
    // Rows made by InsertRow have no record; an out-of-range row also gives null.
    EXPECT_EQ(table.RowDevice(0), nullptr);
    EXPECT_EQ(table.RowDevice(7), nullptr);
}

TEST_F(DeviceTableTest, ClearTableLetsEveryRecordGoWhileAHolderKeepsItsOwn)
{
    const std::weak_ptr<DeviceRecord> shown = add("SN1", "1.1.1.1");
    const DevicePtr held = add("SN2", "1.1.1.2"); // as a queued request would hold it
    insertAll();
    // This record is created but never inserted or put on the working list, so only the table
    // holds it.
    const std::weak_ptr<DeviceRecord> unshown = table.CreateRecord(Found("SN3", "1.1.1.3"));
    table.ClearTable();
    working.clear();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.rowCount(), 0);
    // Once the working list has been cleared as well, neither the shown record nor the unshown one
    // is held by anything.
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(unshown.expired());
    // A record that something outside the table still holds stays intact after the clear.
    EXPECT_EQ(RecordText(*held, held->serialNumber), "SN2");
    table.ClearTable(); // on an empty table too
    EXPECT_EQ(table.RowCount(), 0);
}

} // namespace
} // namespace vx::discovery::test

/*
 * Builds the FTP page as a five-column grid with one account per row. A compile-time function
 * generates the control table, and the constructor binds each row to one entry of the record's
 * account array. Control ids are a column's base id plus the row index, so the table builder and
 * the bindings must use the same row order.
 */
#include "config/editor/CNetworkFTPDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "settings/ConfigSettings.h"

#include <array>

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;
using D = CNetworkFTPDlg;

namespace {

// The purpose of each account row.
constexpr uint32_t kRowCaptions[D::kRows] = {ids::NetPurposeAlarm, ids::NetPurposeLog, ids::NetPurposeConfig,
                                             ids::NetPurposeUpgrade};

// One grid column: its header id, the id of its first-row control, the control kind, the header
// caption, and its x and width in dialog units.
struct Column {
    int header;
    int firstId;
    PageCtl kind;
    uint32_t caption;
    int x, width;
};
constexpr int kRowCaptionWidth = 58;
constexpr Column kColumns[] = {
    {D::ServerHeader, D::Server, K::Text, ids::NetFtpServer, 74, 86},
    {D::PortHeader, D::Port, K::Digits, ids::NetFtpPort, 163, 38},
    {D::AccountHeader, D::Account, K::Text, ids::NetFtpAccount, 204, 66},
    {D::PasswordHeader, D::Password, K::Password, ids::NetFtpPassword, 273, 66},
    {D::PathHeader, D::Path, K::Text, ids::NetFtpPath, 342, 70},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// Headers on row 0, the accounts on rows 1-4, "保存" on row 5.
constexpr auto MakeTable()
{
    // Worked size: frame, apply box and save button (3), plus 5 headers, plus 4 rows of a label
    // and 5 fields (24), gives 32 entries, all of which are filled.
    std::array<PageControl, 3 + kColumnCount + D::kRows * (1 + kColumnCount)> table{};
    std::size_t n = 0;
    table[n++] = network::Frame(D::Frame, D::kRows + 1);
    table[n++] = network::ApplyBox(ids::NetFtpTitle);
    for (const Column& column : kColumns)
        table[n++] = {column.header, K::Label, column.caption, nullptr, column.x, CaptionY(0), column.width, 8};
    for (int row = 0; row < D::kRows; ++row) {
        // The row captions take ids RowLabel + row, from 20 to 23.
        table[n++] = {D::RowLabel + row, K::Label, kRowCaptions[row], nullptr, kCaptionX, CaptionY(row + 1),
                      kRowCaptionWidth, 8};
        for (const Column& column : kColumns)
            table[n++] = {column.firstId + row, column.kind, 0, nullptr, column.x, RowY(row + 1), column.width, kRowHeight};
    }
    // "保存" lines up with the server column on the row after the last account.
    table[n++] = {CConfigPage::kSaveButtonId, K::Button, ids::Save, nullptr, kColumns[0].x, RowY(D::kRows + 1),
                  kButtonWidth, kButtonHeight};
    return table;
}

} // namespace

CNetworkFTPDlg::CNetworkFTPDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    // The table is built at compile time and kept static, so build receives a table that outlives
    // the page.
    static constexpr auto kTable = MakeTable();
    build(kTable);
    for (int row = 0; row < kRows; ++row) {
        // Row n is bound to accounts[n], in the same purpose order as kRowCaptions.
        settings::FtpAccountEntry& entry = block().ftp.accounts[row];
        bindText(Server + row, entry.ServerIP);
        bindNumber(Port + row, &entry.ServerPort);
        bindText(Account + row, entry.Username);
        bindText(Password + row, entry.Password);
        bindText(Path + row, entry.FilePath);
    }
}

} // namespace vx::config::editor

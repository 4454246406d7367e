/*
 * Builds the SMTP page's control table at compile time from fixed account rows plus a generated
 * recipient grid, binds every control to the mail record, and refuses a save when the password and
 * its confirmation differ. MakeTable copies the account rows, adds one header per column on row 7,
 * then for each recipient row adds a caption and one text field per column. Each field's id is the
 * column's first id plus the row. The constructor binds the grid the same way, row by row, to
 * mail.recipients, so a control id and its recipient index always line up.
 */
#include "config/editor/CNetworkSmtpDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "platform/CodePage.h"
#include "platform/UserPrompts.h"
#include "resources/StringTables.h"
#include "settings/ConfigSettings.h"

#include <array>

namespace vx::config::editor {

using namespace layout;
using network::Caption;
using network::Field;
using K = PageCtl;
using D = CNetworkSmtpDlg;

namespace {

// One caption per recipient row, in the order the rows are bound to mail.recipients[0], [1] and
// [2].
constexpr uint32_t kRowCaptions[D::kRecipientRows] = {ids::NetPurposeAlarm, ids::NetPurposeLog,
                                                      ids::NetPurposeConfig};

struct Column {
    int header;
    int firstId;
    uint32_t caption;
    int x, width;
};
constexpr int kRowCaptionWidth = 50;
// Each column starts 3 units past the end of the one before: 66 + 114 = 180, so Cc starts at 183;
// 183 + 114 = 297, so Subject starts at 300.
constexpr Column kColumns[] = {
    {D::ToHeader, D::To, ids::NetSmtpTo, 66, 114},
    {D::CcHeader, D::Cc, ids::NetSmtpCc, 183, 114},
    {D::SubjectHeader, D::Subject, ids::NetSmtpSubject, 300, 112},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// The account rows 0-6, the grid's headers on row 7 and its entries on rows 8-10, "保存" on 11.
constexpr int kHeaderRow = 7;
// 7 + 1 + 3 = 11: the frame spans 11 rows, and the save button goes on row 11, just after the last
// recipient row 10.
constexpr int kRows = kHeaderRow + 1 + D::kRecipientRows;

constexpr auto MakeTable()
{
    constexpr PageControl kAccountRows[] = {
        network::Frame(D::Frame, kRows),
        network::ApplyBox(ids::NetSmtpTitle),
        Caption(D::ServerLabel, ids::NetSmtpServer, RowY(0)),     Field(D::Server, K::Text, RowY(0)),
        Caption(D::PortLabel, ids::NetSmtpPort, RowY(1)),         Field(D::Port, K::Digits, RowY(1)),
        Caption(D::SslLabel, ids::NetSmtpSsl, RowY(2)),           Field(D::Ssl, K::Combo, RowY(2)),
        Caption(D::AccountLabel, ids::NetSmtpAccount, RowY(3)),   Field(D::Account, K::Text, RowY(3)),
        Caption(D::PasswordLabel, ids::NetSmtpPassword, RowY(4)), Field(D::Password, K::Password, RowY(4)),
        Caption(D::ConfirmLabel, ids::NetSmtpConfirm, RowY(5)),   Field(D::Confirm, K::Password, RowY(5)),
        Caption(D::FromLabel, ids::NetSmtpFrom, RowY(6)),         Field(D::From, K::Text, RowY(6)),
        network::SaveButton(RowY(kRows)),
    };
    // The size is the 17 account entries plus 3 headers plus, for each of the 3 rows, one caption
    // and 3 fields: 17 + 3 + 3 * 4 = 32, so n ends exactly at the array's end.
    std::array<PageControl, std::size(kAccountRows) + kColumnCount + D::kRecipientRows * (1 + kColumnCount)> table{};
    std::size_t n = 0;
    for (const PageControl& line : kAccountRows)
        table[n++] = line;
    for (const Column& column : kColumns)
        table[n++] = {column.header, K::Label, column.caption, nullptr, column.x, CaptionY(kHeaderRow), column.width, 8};
    for (int row = 0; row < D::kRecipientRows; ++row) {
        const int y = RowY(kHeaderRow + 1 + row);
        // A row caption sits 2 units below the top of the fields on its row.
        table[n++] = {D::RowLabel + row, K::Label, kRowCaptions[row], nullptr, kCaptionX, y + 2, kRowCaptionWidth, 8};
        for (const Column& column : kColumns)
            table[n++] = {column.firstId + row, K::Text, 0, nullptr, column.x, y, column.width, kRowHeight};
    }
    return table;
}

} // namespace

CNetworkSmtpDlg::CNetworkSmtpDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr auto kTable = MakeTable();
    build(kTable);
    settings::MailSettings& mail = block().mail;
    bindText(Server, mail.ServerIP);
    bindNumber(Port, &mail.ServerPort);
    bindChoice(Ssl, &mail.Auth, network::kSwitchEntries);
    bindText(Account, mail.Username);
    bindText(Password, mail.Password);
    bindText(Confirm, mail.passwordConfirm);
    bindText(From, mail.FromEmail);
    // Row i of the grid is bound to recipients[i], so the alarm, log and configuration captions
    // name recipients 0, 1 and 2.
    for (int row = 0; row < kRecipientRows; ++row) {
        settings::MailRecipient& recipient = mail.recipients[row];
        bindText(To + row, recipient.ToEmail);
        bindText(Cc + row, recipient.CcEmail);
        bindText(Subject + row, recipient.Subject);
    }
    showInitialChoice(Ssl, 0);
}

// The stored bytes are compared, so two texts that the code page turns into the same bytes
// count as the same password, as the camera will see them.
bool CNetworkSmtpDlg::checkBeforeSave()
{
    const settings::MailSettings& mail = block().mail;
    if (platform::FieldText(mail.Password) == platform::FieldText(mail.passwordConfirm))
        return true;
    // On a mismatch the message is shown, and false stops the save; the record keeps both typed
    // texts.
    prompts().showMessage(res::LoadText(ids::EditorPasswordsDiffer), res::LoadText(ids::AppTitle));
    return false;
}

} // namespace vx::config::editor

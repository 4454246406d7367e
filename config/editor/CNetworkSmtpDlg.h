#pragma once
// Page 3 "SMTP账号设置": the mail server and account, and three recipient entries (alarm
// upload, log backup, configuration backup). "保存" refuses a password that differs from its
// confirmation.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetworkSmtpDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 3;
    static constexpr int ResourceId = 137;
    static constexpr int kRecipientRows = 3;
    // The recipient grid has one id per row for each column: To + row, Cc + row, Subject + row.
    enum : int {
        Frame = 10, ServerLabel, Server, PortLabel, Port, SslLabel, Ssl, AccountLabel, Account,
        PasswordLabel, Password, ConfirmLabel, Confirm, FromLabel, From, ToHeader, CcHeader, SubjectHeader,
        RowLabel = 30, To = 40, Cc = 50, Subject = 60
    };

    CNetworkSmtpDlg(PageContext context, QWidget* parent);

protected:
    bool checkBeforeSave() override;
};

} // namespace vx::config::editor

#pragma once
// Page 2 "FTP账号设置": four FTP accounts, one per purpose (alarm upload, log backup,
// configuration backup, remote upgrade), in a grid of one row per account.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetworkFTPDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 2;
    static constexpr int ResourceId = 136;
    static constexpr int kRows = 4;
    // Column headers, then one id per row for each column: Server + row, Port + row, ...
    enum : int {
        Frame = 10, ServerHeader, PortHeader, AccountHeader, PasswordHeader, PathHeader,
        RowLabel = 20, Server = 30, Port = 40, Account = 50, Password = 60, Path = 70
    };

    CNetworkFTPDlg(PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

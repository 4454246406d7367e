#pragma once
// Page 5 "平台接入设置": log-in to an access server, its address, port and account.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetworkPlatformDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 5;
    static constexpr int ResourceId = 138;
    enum : int {
        Frame = 10, EnableLabel, Enable, ServerLabel, Server, PortLabel, Port, AccountLabel, Account,
        PasswordLabel, Password
    };

    CNetworkPlatformDlg(PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

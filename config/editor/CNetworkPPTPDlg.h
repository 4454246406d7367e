#pragma once
// Page 6 "PPTP接入设置": log-in to a PPTP server, its address and account, the MTU and the
// encryption. The five controls after the enable list can be used only while it says "启用".

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetworkPPTPDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 6;
    static constexpr int ResourceId = 157;
    enum : int {
        Frame = 10, EnableLabel, Enable, ServerLabel, Server, AccountLabel, Account, PasswordLabel, Password,
        MtuLabel, Mtu, EncryptionLabel, Encryption
    };

    CNetworkPPTPDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;
};

} // namespace vx::config::editor

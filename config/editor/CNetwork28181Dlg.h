#pragma once
// Page 7 "28181接入设置": GB28181 access: the local SIP port, the SIP server, the device's SIP
// account, registration and heartbeat, the stream and the alarm ID. The fourteen controls after
// the enable list can be used only while it says "启用". The page's messages end with "!",
// and its apply check box marks only its own tree item.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetwork28181Dlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 7;
    static constexpr int ResourceId = 158;
    enum : int {
        Frame = 10, EnableLabel, Enable, LocalPortLabel, LocalPort, ServerIdLabel, ServerId, DomainLabel, Domain,
        ServerAddressLabel, ServerAddress, ServerPortLabel, ServerPort, UserNameLabel, UserName, AuthIdLabel,
        AuthId, PasswordLabel, Password, ConfirmLabel, Confirm, ExpiresLabel, Expires, KeepAliveLabel, KeepAlive,
        KeepAliveCountLabel, KeepAliveCount, StreamLabel, Stream, AlarmIdLabel, AlarmId
    };

    CNetwork28181Dlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;
    uint32_t savedTextId() const override;
    uint32_t saveFailedTextId() const override;
};

} // namespace vx::config::editor

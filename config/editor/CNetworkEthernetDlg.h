#pragma once
// Page 0 "网络设置": the camera's address, mask, gateway, name servers, all-network access,
// DHCP and MTU.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetworkEthernetDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 0;
    static constexpr int ResourceId = 135;
    enum : int {
        Frame = 10, AddressLabel, Address, NetmaskLabel, Netmask, GatewayLabel, Gateway, Dns1Label, Dns1,
        Dns2Label, Dns2, AllNetLabel, AllNet, DhcpLabel, Dhcp, MtuLabel, Mtu
    };

    CNetworkEthernetDlg(PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

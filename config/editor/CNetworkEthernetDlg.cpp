/*
 * Builds the Ethernet page from a nine-row table and binds each control to a field of the record's
 * lan block. The five address rows are marked Custom in the table and receive address boxes when
 * build runs. The text binding stores whatever those boxes hold. The two lists store their entry
 * index, and the MTU box stores a number.
 */
#include "config/editor/CNetworkEthernetDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace network;
using layout::RowY;
using K = PageCtl;
using D = CNetworkEthernetDlg;

CNetworkEthernetDlg::CNetworkEthernetDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        network::Frame(D::Frame, 8),
        ApplyBox(ids::NetEthernetTitle),
        Caption(AddressLabel, ids::NetIpAddress, RowY(0)), Field(Address, K::Custom, RowY(0)),
        Caption(NetmaskLabel, ids::NetNetmask, RowY(1)),   Field(Netmask, K::Custom, RowY(1)),
        Caption(GatewayLabel, ids::NetGateway, RowY(2)),   Field(Gateway, K::Custom, RowY(2)),
        Caption(Dns1Label, ids::NetDns1, RowY(3)),         Field(Dns1, K::Custom, RowY(3)),
        Caption(Dns2Label, ids::NetDns2, RowY(4)),         Field(Dns2, K::Custom, RowY(4)),
        Caption(AllNetLabel, ids::NetAllNetConnect, RowY(5)), Field(AllNet, K::Combo, RowY(5)),
        Caption(DhcpLabel, ids::NetDhcp, RowY(6)),         Field(Dhcp, K::Combo, RowY(6)),
        Caption(MtuLabel, ids::NetMtu, RowY(7)),           Field(Mtu, K::Digits, RowY(7)),
        SaveButton(RowY(8)),
    };
    // Each Custom id in the table gets its own new address box. An id left out of this list would
    // have no control.
    build(kTable, {{Address, CreateAddressBox()},
                   {Netmask, CreateAddressBox()},
                   {Gateway, CreateAddressBox()},
                   {Dns1, CreateAddressBox()},
                   {Dns2, CreateAddressBox()}});
    settings::LanSettings& lan = block().lan;
    bindText(Address, lan.IPAddress);
    bindText(Netmask, lan.Netmask);
    bindText(Gateway, lan.Gateway);
    bindText(Dns1, lan.DNS1);
    bindText(Dns2, lan.DNS2);
    bindChoice(AllNet, &lan.AllNetConnectEnable, kSwitchEntries);
    bindChoice(Dhcp, &lan.DHCP, kSwitchEntries);
    // The MTU box accepts digits only and is stored as a number, not as text.
    bindNumber(Mtu, &lan.MTU);
    // Both lists start at "禁用", which the new record holds.
    showInitialChoice(AllNet, 0);
    showInitialChoice(Dhcp, 0);
}

} // namespace vx::config::editor

/*
 * Builds the platform access page from a control table and binds its enable list, server, port,
 * account and password to the platform record of the settings block. Unlike the PPTP page it has
 * no rules hook, so every field stays usable whatever the enable list shows.
 */
#include "config/editor/CNetworkPlatformDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace network;
using layout::RowY;
using K = PageCtl;

CNetworkPlatformDlg::CNetworkPlatformDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        network::Frame(CNetworkPlatformDlg::Frame, 5),
        ApplyBox(ids::NetPlatformTitle),
        Caption(EnableLabel, ids::NetAccessLogin, RowY(0)),       Field(Enable, K::Combo, RowY(0)),
        Caption(ServerLabel, ids::NetAccessServer, RowY(1)),      Field(Server, K::Text, RowY(1)),
        Caption(PortLabel, ids::NetPlatformPort, RowY(2)),        Field(Port, K::Digits, RowY(2)),
        Caption(AccountLabel, ids::NetAccessAccount, RowY(3)),    Field(Account, K::Text, RowY(3)),
        Caption(PasswordLabel, ids::NetAccessPassword, RowY(4)),  Field(Password, K::Password, RowY(4)),
        SaveButton(RowY(5)),
    };
    build(kTable);
    settings::PlatformSettings& platform = block().platform;
    bindChoice(Enable, &platform.Enable, kSwitchEntries);
    bindText(Server, platform.Server);
    // The port is bound as a number into platform.Port, while the other fields are bound as text.
    bindNumber(Port, &platform.Port);
    bindText(Account, platform.Username);
    bindText(Password, platform.Password);
    // Only the shown entry is set to index 0; the stored Enable value is left as it was until the
    // user chooses.
    showInitialChoice(Enable, 0);
}

} // namespace vx::config::editor

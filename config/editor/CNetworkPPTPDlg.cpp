/*
 * Builds the PPTP access page from a control table, binds each field to the pptp record of the
 * settings block, and keeps the five dependent controls enabled only while the enable list holds
 * 1. The bind calls address controls by the ids the table gives them, so build runs first. A
 * change of the enable list runs applyRules through its onChange hook. The constructor also runs
 * applyRules once, so the first display matches the record.
 */
#include "config/editor/CNetworkPPTPDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "settings/ConfigDefaults.h"
#include "settings/ConfigSettings.h"

#include <QLineEdit>

namespace vx::config::editor {

using namespace network;
using layout::RowY;
using K = PageCtl;

CNetworkPPTPDlg::CNetworkPPTPDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        network::Frame(CNetworkPPTPDlg::Frame, 6),
        ApplyBox(ids::NetPptpTitle),
        Caption(EnableLabel, ids::NetAccessLogin, RowY(0)),         Field(Enable, K::Combo, RowY(0)),
        Caption(ServerLabel, ids::NetAccessServer, RowY(1)),        Field(Server, K::Text, RowY(1)),
        Caption(AccountLabel, ids::NetAccessAccount, RowY(2)),      Field(Account, K::Text, RowY(2)),
        // The PPTP password is shown as typed.
        Caption(PasswordLabel, ids::NetAccessPassword, RowY(3)),    Field(Password, K::Text, RowY(3)),
        Caption(MtuLabel, ids::NetPptpMtu, RowY(4)),                Field(Mtu, K::Text, RowY(4)),
        Caption(EncryptionLabel, ids::NetPptpEncryption, RowY(5)),  Field(Encryption, K::Combo, RowY(5)),
        SaveButton(RowY(6)),
    };
    build(kTable);
    settings::PptpAccessSettings& pptp = block().pptp;
    static constexpr uint32_t kEncryptions[] = {ids::NetPptpNoEncryption, ids::NetPptpMppe};
    // The onChange hook re-runs applyRules, so choosing the other entry enables or disables the
    // dependents at once rather than on the next reload.
    bindChoice(Enable, &pptp.Enable, kSwitchEntries).onChange([this] { applyRules(); });
    bindText(Server, pptp.Server);
    bindText(Account, pptp.Username);
    bindText(Password, pptp.Password);
    bindNumber(Mtu, &pptp.MTU);
    // The chosen index goes into MPPE: 0 for no encryption, 1 for MPPE.
    bindChoice(Encryption, &pptp.MPPE, kEncryptions);
    // The new record holds this MTU already; the box shows it until the first reload.
    bindings().withoutStoring(
        [this] { control<QLineEdit>(Mtu)->setText(QString::number(settings::kDefaultPptpMtu)); });
    showInitialChoice(Enable, 0);
    applyRules();
}

void CNetworkPPTPDlg::applyRules()
{
    static constexpr int kDependents[] = {Server, Account, Password, Mtu, Encryption};
    // Only a stored 1 unlocks the five dependents; 0 or any other value leaves all of them
    // disabled.
    setControlsEnabled(kDependents, block().pptp.Enable == 1);
}

} // namespace vx::config::editor

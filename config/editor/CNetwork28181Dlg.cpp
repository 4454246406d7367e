/*
 * Builds the GB28181 page from a table with its own tighter row pitch and binds each control to
 * the record's gb28181 block. The server address uses an address box passed in to build. The
 * enable list drives applyRules, which enables the fourteen dependent controls only while the
 * stored value is 1. The page replaces the base class's saved and save-failed messages with its
 * own text ids.
 */
#include "config/editor/CNetwork28181Dlg.h"

#include "config/editor/NetworkPageParts.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace network;
using K = PageCtl;
using D = CNetwork28181Dlg;

namespace {

// Fifteen rows and "保存" need a closer row pitch than the other pages to fit the page.
constexpr int kRowStep = 15;
// Worked number: row 15, where "保存" sits, lies 15 * 15 = 225 units below kFirstRowY.
constexpr int Row(int n) { return layout::kFirstRowY + n * kRowStep; }
// The frame ends 8 units below the button, so its height follows the save row.
constexpr int kSaveRow = 15;

} // namespace

CNetwork28181Dlg::CNetwork28181Dlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        {D::Frame, K::Group, 0, nullptr, layout::kFrameX, layout::kFrameY, layout::kFrameWidth,
         Row(kSaveRow) + layout::kButtonHeight + 8},
        ApplyBox(ids::Gb28181Title),
        Caption(EnableLabel, ids::Gb28181Enable, Row(0)),                 Field(Enable, K::Combo, Row(0)),
        Caption(LocalPortLabel, ids::Gb28181LocalPort, Row(1)),           Field(LocalPort, K::Text, Row(1)),
        Caption(ServerIdLabel, ids::Gb28181ServerId, Row(2)),             Field(ServerId, K::Text, Row(2)),
        Caption(DomainLabel, ids::Gb28181ServerDomain, Row(3)),           Field(Domain, K::Text, Row(3)),
        Caption(ServerAddressLabel, ids::Gb28181ServerAddress, Row(4)),   Field(ServerAddress, K::Custom, Row(4)),
        Caption(ServerPortLabel, ids::Gb28181ServerPort, Row(5)),         Field(ServerPort, K::Text, Row(5)),
        Caption(UserNameLabel, ids::Gb28181UserName, Row(6)),             Field(UserName, K::Text, Row(6)),
        Caption(AuthIdLabel, ids::Gb28181AuthId, Row(7)),                 Field(AuthId, K::Text, Row(7)),
        Caption(PasswordLabel, ids::Gb28181Password, Row(8)),             Field(Password, K::Password, Row(8)),
        Caption(ConfirmLabel, ids::Gb28181Confirm, Row(9)),               Field(Confirm, K::Password, Row(9)),
        Caption(ExpiresLabel, ids::Gb28181Expires, Row(10)),              Field(Expires, K::Text, Row(10)),
        Caption(KeepAliveLabel, ids::Gb28181KeepAlive, Row(11)),          Field(KeepAlive, K::Text, Row(11)),
        Caption(KeepAliveCountLabel, ids::Gb28181KeepAliveCount, Row(12)), Field(KeepAliveCount, K::Text, Row(12)),
        Caption(StreamLabel, ids::Gb28181StreamIndex, Row(13)),           Field(Stream, K::Combo, Row(13)),
        Caption(AlarmIdLabel, ids::Gb28181AlarmId, Row(14)),              Field(AlarmId, K::Text, Row(14)),
        SaveButton(Row(kSaveRow)),
    };
    // The ServerAddress entry is marked Custom in the table. The address box given here is the
    // control created in its place.
    build(kTable, {{ServerAddress, CreateAddressBox()}});
    settings::Gb28181Settings& gb = block().gb28181;
    // Entry 0 is the sub stream, so StreamIdx 0 means sub and 1 means main.
    static constexpr uint32_t kStreams[] = {ids::Gb28181SubStream, ids::Gb28181MainStream};
    // Any change re-runs applyRules, which enables or disables the dependent controls.
    bindChoice(Enable, &gb.Enable, kSwitchEntries).onChange([this] { applyRules(); });
    // The port, heartbeat and count boxes are plain text boxes storing their leading number;
    // the registration validity is stored as typed.
    bindNumber(LocalPort, &gb.DevPort);
    bindText(ServerId, gb.ServerID);
    bindText(Domain, gb.ServerName);
    bindText(ServerAddress, gb.ServerIP);
    bindNumber(ServerPort, &gb.ServerPort);
    bindText(UserName, gb.DevName);
    bindText(AuthId, gb.DevID);
    bindText(Password, gb.Passwd);
    bindText(Confirm, gb.passwdConfirm);
    bindText(Expires, gb.Expires);
    bindNumber(KeepAlive, &gb.KeepAlive);
    bindNumber(KeepAliveCount, &gb.KeepAliveNum);
    bindChoice(Stream, &gb.StreamIdx, kStreams);
    bindText(AlarmId, gb.AlarmID);
    // The page shows "禁用" and the sub stream before the first reload. applyRules then disables the
    // dependents to match the record's Enable value.
    showInitialChoice(Enable, 0);
    showInitialChoice(Stream, 0);
    applyRules();
}

void CNetwork28181Dlg::applyRules()
{
    static constexpr int kDependents[] = {LocalPort, ServerId, Domain,   ServerAddress, ServerPort,
                                          UserName,  AuthId,   Password, Confirm,       Expires,
                                          KeepAlive, KeepAliveCount, Stream, AlarmId};
    // Only the value 1 enables the dependents. Any other stored value leaves them disabled.
    setControlsEnabled(kDependents, block().gb28181.Enable == 1);
}

// These ids replace the base class's save messages on this page only.
uint32_t CNetwork28181Dlg::savedTextId() const { return ids::Gb28181Saved; }
uint32_t CNetwork28181Dlg::saveFailedTextId() const { return ids::Gb28181SaveFailed; }

} // namespace vx::config::editor

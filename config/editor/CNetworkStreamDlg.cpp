#include "config/editor/CNetworkStreamDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace network;
using layout::RowY;
using K = PageCtl;

CNetworkStreamDlg::CNetworkStreamDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        network::Frame(CNetworkStreamDlg::Frame, 6),
        ApplyBox(ids::NetStreamTitle),
        Caption(AuthLabel, ids::NetStreamAuth, RowY(0)),             Field(Auth, K::Combo, RowY(0)),
        Caption(VideoPortLabel, ids::NetStreamVideoPort, RowY(1)),   Field(VideoPort, K::Digits, RowY(1)),
        Caption(ProtocolLabel, ids::NetStreamProtocol, RowY(2)),     Field(Protocol, K::Combo, RowY(2)),
        Caption(PtzPortLabel, ids::NetStreamPtzPort, RowY(3)),       Field(PtzPort, K::Digits, RowY(3)),
        Caption(WebPortLabel, ids::NetStreamWebPort, RowY(4)),       Field(WebPort, K::Digits, RowY(4)),
        Caption(PacketSizeLabel, ids::NetStreamPacketSize, RowY(5)), Field(PacketSize, K::Digits, RowY(5)),
        SaveButton(RowY(6)),
    };
    build(kTable);
    settings::StreamSettings& stream = block().stream;
    static constexpr uint32_t kProtocols[] = {ids::NetUdp, ids::NetTcp};
    bindChoice(Auth, &stream.Auth, kSwitchEntries);
    bindNumber(VideoPort, &stream.VideoPort);
    bindChoice(Protocol, &stream.RTPOverRTSP, kProtocols);
    bindNumber(PtzPort, &stream.PTZPort);
    bindNumber(WebPort, &stream.WEBPort);
    bindNumber(PacketSize, &stream.RTPPacketSize);
    showInitialChoice(Auth, 0);
    showInitialChoice(Protocol, 0);
}

} // namespace vx::config::editor

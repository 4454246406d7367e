/*
 * Builds the stream page, binding authentication, the three ports, the protocol choice and the
 * packet size to the stream record, and checks the ports before a save. checkBeforeSave walks
 * settings::StreamPorts in step with its caption list. It tests each port through
 * StreamPortAccepted with that entry's usual port and stops at the first port refused. The packet
 * size is not among the checked values.
 */
#include "config/editor/CNetworkStreamDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "platform/UserPrompts.h"
#include "resources/StringTables.h"
#include "settings/ConfigSettings.h"
#include "settings/StreamPorts.h"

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
    // Index 0 is UDP and 1 is TCP; the chosen index is stored in RTPOverRTSP.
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

// The first port out of its range is named with its caption, and nothing is written.
bool CNetworkStreamDlg::checkBeforeSave()
{
    static constexpr uint32_t kCaptions[] = {ids::NetStreamVideoPort, ids::NetStreamPtzPort, ids::NetStreamWebPort};
    // The static_assert keeps the captions and the port table the same length, so index i names
    // the same port in both; a port added to the table needs a caption here or the build fails.
    static_assert(std::size(kCaptions) == std::size(settings::StreamPorts));
    const settings::StreamSettings& stream = block().stream;
    for (size_t i = 0; i < std::size(kCaptions); ++i) {
        const settings::StreamPort& port = settings::StreamPorts[i];
        // stream.*port.field reads the member that the table entry points to, so the loop checks
        // each port without naming it.
        if (settings::StreamPortAccepted(stream.*port.field, port.usualPort))
            continue;
        // The refused port's caption fills the placeholder of the out-of-range message.
        prompts().showMessage(res::LoadText(ids::EditorPortOutOfRange).arg(res::LoadText(kCaptions[i])),
                              res::LoadText(ids::AppTitle));
        return false;
    }
    return true;
}

} // namespace vx::config::editor

/*
 * Builds the one-row cloud platform page and binds its list to the record's p2p enable value.
 */
#include "config/editor/CNetworkCloundDlg.h"

#include "config/editor/NetworkPageParts.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace network;
using layout::RowY;

CNetworkCloundDlg::CNetworkCloundDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        network::Frame(CNetworkCloundDlg::Frame, 1),
        ApplyBox(ids::NetCloudTitle),
        Caption(EnableLabel, ids::NetCloudLogin, RowY(0)), Field(Enable, PageCtl::Combo, RowY(0)),
        SaveButton(RowY(1)),
    };
    build(kTable);
    // The entry index is stored, so 0 stands for "禁用" and 1 for "启用".
    bindChoice(Enable, &block().p2p.Enable, kSwitchEntries);
    showInitialChoice(Enable, 0);
}

} // namespace vx::config::editor

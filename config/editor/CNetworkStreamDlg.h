#pragma once
// Page 4 "流媒体设置": stream access: authentication, the RTSP, PTZ and web ports, the access
// protocol and the largest RTP packet. The ranges the captions name are not enforced.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetworkStreamDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 4;
    static constexpr int ResourceId = 145;
    enum : int {
        Frame = 10, AuthLabel, Auth, VideoPortLabel, VideoPort, ProtocolLabel, Protocol, PtzPortLabel, PtzPort,
        WebPortLabel, WebPort, PacketSizeLabel, PacketSize
    };

    CNetworkStreamDlg(PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

#pragma once
// Page 4 "流媒体设置": stream access: authentication, the RTSP, PTZ and web ports, the access
// protocol and the largest RTP packet. "保存" refuses a port outside the range its caption
// names (settings/StreamPorts.h), as the SMTP page refuses differing passwords.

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

protected:
    bool checkBeforeSave() override;
};

} // namespace vx::config::editor

#pragma once
// Page 1 "云平台设置": whether the camera logs in to the cloud management platform.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CNetworkCloundDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 1;
    static constexpr int ResourceId = 149;
    enum : int { Frame = 10, EnableLabel, Enable };

    CNetworkCloundDlg(PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

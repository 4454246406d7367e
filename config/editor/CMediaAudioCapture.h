#pragma once
// Page 13 "音量配置": the capture and the playback volume, each with the check box that decides
// whether it is sent. Its save messages end with "!".

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CMediaAudioCapture final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 13;
    static constexpr int ResourceId = 160;
    enum : int { Frame = 10, CaptureOn, CaptureVolume, PlayOn, PlayVolume };

    CMediaAudioCapture(PageContext context, QWidget* parent);

protected:
    uint32_t savedTextId() const override;
    uint32_t saveFailedTextId() const override;
};

} // namespace vx::config::editor

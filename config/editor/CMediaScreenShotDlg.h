#pragma once
// Page 12 "图像抓拍": snapshots, their source stream, quality and speed. "启用" enables the
// source and the two numbers.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CMediaScreenShotDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 12;
    static constexpr int ResourceId = 159;
    enum : int { Frame = 10, EnableLabel, Enable, SourceLabel, Source, QualityLabel, Quality, SpeedLabel, Speed };

    CMediaScreenShotDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;

private:
    void enableControls(bool enabled);
};

} // namespace vx::config::editor

#pragma once
// Page 9 "时间和标题": the on-screen display of time and title. "OSD显示" enables the page's
// other controls. The title is stored in the code page (the document sends it hex-encoded);
// a hidden transparency box keeps its record value through every reload and save.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CMediaTimetitleDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 9;
    static constexpr int ResourceId = 141;
    enum : int {
        Frame = 10, EnableLabel, Enable, ExtraLabel, Extra, TimePositionLabel, TimePosition,
        TimeFormatLabel, TimeFormat, Weekday, TitlePositionLabel, TitlePosition, TitleLabel, Title,
        Transparency,
    };

    CMediaTimetitleDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;

private:
    void enableDisplayControls(bool enabled);
};

} // namespace vx::config::editor

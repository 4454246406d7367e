#pragma once
// Page 18 "定期维护": scheduled maintenance, its day and its time. The day and the time can be
// chosen only while maintenance is enabled.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CSystemMaintainDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 18;
    static constexpr int ResourceId = 147;
    static constexpr int kInitialDay = 7;  // "每天"
    enum : int { Frame = 10, EnableLabel, Enable, DayLabel, Day, TimeLabel, Time };

    CSystemMaintainDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;
};

} // namespace vx::config::editor

#pragma once
// Page 14 "隐私遮挡": four mask areas, each as X, Y, W, H in the page's coordinate units.
// "清除" sets all sixteen boxes to 0, whether or not the section is ticked.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CMediaPrivacyCoverDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 14;
    static constexpr int ResourceId = 161;
    static constexpr int kAreas = 4;
    static constexpr int kValuesPerArea = 4;  // X, Y, W, H
    enum : int { Frame = 10, Clear, Header = 20, AreaLabel = 30, Field = 40 };
    // The box of value `value` (0 X, 1 Y, 2 W, 3 H) of area `area` (0..3).
    static constexpr int FieldOf(int area, int value) { return Field + area * kValuesPerArea + value; }

    CMediaPrivacyCoverDlg(PageContext context, QWidget* parent);

private:
    void clearAreas();
};

} // namespace vx::config::editor

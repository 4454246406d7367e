#pragma once
// Page 19 "设备语言": the language of the camera's own texts.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CSystemLanguageDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 19;
    static constexpr int ResourceId = 148;
    enum : int { Frame = 10, LanguageLabel, Language };

    CSystemLanguageDlg(PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

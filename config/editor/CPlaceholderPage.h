#pragma once
// A page whose fields are not built yet: its apply check box (captioned with the tree caption)
// and "保存" work like every page's, and a note says that the fields are missing. The page
// factory uses it for every page number that has no page class.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CPlaceholderPage final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kNoteId = 3;
    CPlaceholderPage(int number, PageContext context, QWidget* parent);
};

} // namespace vx::config::editor

/*
 * Builds a page that holds only an apply box captioned with the page's tree caption, a
 * word-wrapped note and the save button, for any page number.
 */
#include "config/editor/CPlaceholderPage.h"

#include "config/editor/EditorPages.h"
#include "resources/StringIds.h"

#include <QLabel>

namespace vx::config::editor {

CPlaceholderPage::CPlaceholderPage(int number, PageContext context, QWidget* parent)
    : CConfigPage(number, context, parent)
{
    // The table is not static, because the apply box's caption depends on the page number.
    const PageControl table[] = {
        {kApplyBoxId, PageCtl::Check, PageOf(number).captionId, nullptr, 10, 8, 200, 10},
        {kNoteId, PageCtl::Label, ids::EditorPlaceholder, nullptr, 10, 30, 380, 24},
        {kSaveButtonId, PageCtl::Button, ids::Save, nullptr, 10, 64, 50, 14},
    };
    build(table);
    if (auto* note = control<QLabel>(kNoteId))
        note->setWordWrap(true);
}

} // namespace vx::config::editor

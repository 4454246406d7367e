/*
 * Builds the language page: one list of three entries bound to the language field of the settings
 * block, with the first entry shown until a reload.
 */
#include "config/editor/CSystemLanguageDlg.h"

#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

CSystemLanguageDlg::CSystemLanguageDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(1) + kButtonHeight + 8},
        {kApplyBoxId, K::Check, ids::LanguageTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {LanguageLabel, K::Label, ids::LanguageList, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 8},
        {Language, K::Combo, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(1), kButtonWidth, kButtonHeight},
    };
    build(kTable);
    static constexpr uint32_t kLanguages[] = {ids::LanguageSimplified, ids::LanguageTraditional,
                                              ids::LanguageEnglishEntry};
    // The chosen index is stored: 0 for simplified, 1 for traditional, 2 for English.
    bindChoice(Language, &block().language.language, kLanguages);
    showInitialChoice(Language, 0);
}

} // namespace vx::config::editor

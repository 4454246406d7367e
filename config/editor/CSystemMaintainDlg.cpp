/*
 * Builds the scheduled maintenance page: an enable list, a day list and a time field bound to the
 * maintain record. The day and time are enabled only while Enable is 1. A change of the enable
 * list re-runs applyRules, and the constructor runs it once after the initial choices are shown.
 */
#include "config/editor/CSystemMaintainDlg.h"

#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

CSystemMaintainDlg::CSystemMaintainDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(3) + kButtonHeight + 8},
        {kApplyBoxId, K::Check, ids::MaintainTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {EnableLabel, K::Label, ids::MaintainTitle, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 8},
        {Enable, K::Combo, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {DayLabel, K::Label, ids::MaintainDay, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 8},
        {Day, K::Combo, 0, nullptr, kFieldX, RowY(1), kFieldWidth, kRowHeight},
        {TimeLabel, K::Label, ids::MaintainTime, nullptr, kCaptionX, CaptionY(2), kCaptionWidth, 8},
        {Time, K::Time, 0, nullptr, kFieldX, RowY(2), kFieldWidth, kRowHeight},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(3), kButtonWidth, kButtonHeight},
    };
    build(kTable);
    settings::MaintainSettings& maintain = block().maintain;
    static constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
    // The day indexes run from Monday at 0 to Sunday at 6, with 7 for every day, which kInitialDay
    // shows first.
    static constexpr uint32_t kDays[] = {ids::Monday, ids::Tuesday, ids::Wednesday, ids::Thursday,
                                         ids::Friday, ids::Saturday, ids::Sunday,  ids::EveryDay};
    bindChoice(Enable, &maintain.Enable, kSwitch).onChange([this] { applyRules(); });
    bindChoice(Day, &maintain.Day, kDays);
    // The hour, minute and second are bound as three separate fields of maintain.Time.
    bindTime(Time, &maintain.Time.hour, &maintain.Time.minute, &maintain.Time.second);
    // Shown, not stored: the record keeps its value until the user chooses.
    showInitialChoice(Enable, 0);
    showInitialChoice(Day, kInitialDay);
    applyRules();
}

void CSystemMaintainDlg::applyRules()
{
    static constexpr int kDependents[] = {Day, Time};
    // Any stored value other than 1 keeps the day and the time disabled.
    setControlsEnabled(kDependents, block().maintain.Enable == 1);
}

} // namespace vx::config::editor

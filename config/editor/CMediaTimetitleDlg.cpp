/*
 * Builds the overlay page from a fixed control table and binds its lists, the weekday check box
 * and the title text to the record's overlay fields. The Enable choice calls applyRules on change,
 * which enables every dependent control only when the record's Enable is 1. A hidden text box
 * bound to transparencyValue is loaded at construction, so it holds the record's value from the
 * start.
 */
#include "config/editor/CMediaTimetitleDlg.h"

#include "config/editor/FixedEntries.h"
#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

#include <QAbstractButton>
#include <QComboBox>

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

namespace {

// The title box is wider than the standard field width.
constexpr int kTitleWidth = 270;

constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
// The four entries store positions 0 to 3 in overlay.Transparency, the field bound below.
constexpr uint32_t kExtras[] = {ids::OverlayNone, ids::OverlayResolution, ids::OverlayBitRate, ids::OverlayBoth};
// Shared by the time and title positions; position 0 hides the item.
constexpr uint32_t kPositions[] = {ids::PositionHidden, ids::PositionTopLeft, ids::PositionTopRight,
                                   ids::PositionBottomLeft, ids::PositionBottomRight};

} // namespace

CMediaTimetitleDlg::CMediaTimetitleDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    // The frame ends 8 units below the save button on row 7.
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(7) + kButtonHeight + 8},
        {kApplyBoxId, K::Check, ids::MediaOverlayTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {EnableLabel, K::Label, ids::OverlayOsd, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 8},
        {Enable, K::Combo, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {ExtraLabel, K::Label, ids::OverlayExtra, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 8},
        {Extra, K::Combo, 0, nullptr, kFieldX, RowY(1), kFieldWidth, kRowHeight},
        {TimePositionLabel, K::Label, ids::OverlayTimePosition, nullptr, kCaptionX, CaptionY(2), kCaptionWidth, 8},
        {TimePosition, K::Combo, 0, nullptr, kFieldX, RowY(2), kFieldWidth, kRowHeight},
        {TimeFormatLabel, K::Label, ids::OverlayTimeFormat, nullptr, kCaptionX, CaptionY(3), kCaptionWidth, 8},
        {TimeFormat, K::Combo, 0, nullptr, kFieldX, RowY(3), kFieldWidth, kRowHeight},
        {Weekday, K::Check, ids::OverlayWeekday, nullptr, kFieldX, RowY(4) + 1, kFieldWidth, 10},
        {TitlePositionLabel, K::Label, ids::OverlayTitlePosition, nullptr, kCaptionX, CaptionY(5), kCaptionWidth, 8},
        {TitlePosition, K::Combo, 0, nullptr, kFieldX, RowY(5), kFieldWidth, kRowHeight},
        {TitleLabel, K::Label, ids::OverlayTitle, nullptr, kCaptionX, CaptionY(6), kCaptionWidth, 8},
        {Title, K::Text, 0, nullptr, kFieldX, RowY(6), kTitleWidth, kRowHeight},
        // Never shown: it only carries the record's value.
        {Transparency, K::Text, 0, nullptr, kFieldX, RowY(6), 40, kRowHeight, true},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(7), kButtonWidth, kButtonHeight},
    };
    build(kTable);
    settings::OverlaySettings& overlay = block().overlay;
    bindChoice(Enable, &overlay.Enable, kSwitch).onChange([this] { applyRules(); });
    bindChoice(Extra, &overlay.Transparency, kExtras);
    bindChoice(TimePosition, &overlay.timePosition, kPositions);
    // The stored timeFormat is the position in this list, so the order of the formats matters.
    AddFixedEntries(control<QComboBox>(TimeFormat),
                    {"yyyy-mm-dd hh:mm:ss", "yyyy/mm/dd hh:mm:ss", "yy-mm-dd hh:mm:ss", "yy/mm/dd hh:mm:ss",
                     "hh:mm:ss dd/mm/yyyy", "hh:mm:ss dd-mm-yyyy", "hh:mm:ss mm/dd/yyyy", "hh:mm:ss mm-dd-yyyy"});
    bindChoice(TimeFormat, &overlay.timeFormat, {});
    bindCheck(Weekday, &overlay.WeekDisplayEn);
    bindChoice(TitlePosition, &overlay.titlePosition, kPositions);
    bindText(Title, overlay.Title);
    // The binding is kept so its value can be loaded into the hidden box below.
    FieldBinding& transparency = bindNumber(Transparency, &overlay.transparencyValue);
    // The lists start at their first entries; "显示星期" starts ticked (shown, not stored). The
    // hidden box holds the record's value from the start.
    bindings().withoutStoring([&] {
        control<QAbstractButton>(Weekday)->setChecked(true);
        transparency.load();
    });
    enableDisplayControls(false);
}

void CMediaTimetitleDlg::applyRules() { enableDisplayControls(block().overlay.Enable == 1); }

// "启用" enables every other control of the page; the apply box and "保存" stay usable.
void CMediaTimetitleDlg::enableDisplayControls(bool enabled)
{
    // Enable and its caption are left out so the user can switch the overlay back on.
    static constexpr int kDependents[] = {ExtraLabel, Extra, TimePositionLabel, TimePosition, TimeFormatLabel,
                                          TimeFormat, Weekday, TitlePositionLabel, TitlePosition, TitleLabel, Title};
    setControlsEnabled(kDependents, enabled);
}

} // namespace vx::config::editor

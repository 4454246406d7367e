/*
 * Builds the image-capture page from a table computed at compile time from two row lists, and
 * binds each control to a field of the record's capture block. MakeTable turns kLeftRows and
 * kRightRows into captions, fields and slider boxes. The same lists feed the two RowStacks, which
 * place only the rows RowShown allows. The five choices that decide visibility have applyRules as
 * their onChange. Each change therefore re-arranges both columns and resizes the "高级参数" group to
 * the bottom of the right column. "默认参数" writes default values into the record and reloads the
 * page.
 */
#include "config/editor/CMediaCaptureDlg.h"

#include "config/editor/FixedEntries.h"
#include "resources/DialogTemplate.h"
#include "resources/StringIds.h"
#include "settings/ConfigDefaults.h"

#include <QComboBox>
#include <QPushButton>

#include <array>
#include <iterator>
#include <span>
#include <vector>

namespace vx::config::editor {

using K = PageCtl;
using V = CMediaCaptureDlg;

namespace {

// Both columns are dense (up to 21 and 22 rows): rows 12 units apart, controls 11 high, the
// apply box higher than on the other pages.
constexpr int kApplyY = 6;
// Row i starts at 20 + 12 * i in the table; the RowStacks use the same start and step when they
// close up hidden rows.
constexpr int kFirstRowY = 20;
constexpr int kStep = 12;
constexpr int kControlHeight = 11;
constexpr int kLeftCaptionX = 12, kLeftCaptionWidth = 76, kLeftFieldX = 90, kLeftFieldWidth = 70;
constexpr int kGroupX = 166, kGroupY = 8, kGroupWidth = 246;
constexpr int kRightCaptionX = 172, kRightCaptionWidth = 86, kRightFieldX = 260, kRightFieldWidth = 90;
// kBoxX is 260 + 116 + 4 = 380, so a slider's read-only box ends at 406, inside the group's right
// edge at 166 + 246 = 412.
constexpr int kSliderWidth = 116, kBoxX = kRightFieldX + kSliderWidth + 4, kBoxWidth = 26;
constexpr int kButtonY = 282;

// One row of a column: its field id, the kind of field, and the caption string id.
struct Row {
    int control;
    PageCtl kind;
    uint32_t caption;
};

// Order is layout order: a row's position gives its initial y in AddRows and its place in the left
// RowStack.
constexpr Row kLeftRows[] = {
    {V::Mode, K::Combo, ids::CaptureWorkMode},
    {V::Luma, K::Digits, ids::CaptureColorToBlack},
    {V::Delay, K::Combo, ids::CaptureDelay},
    {V::SoftLuma, K::Combo, ids::CaptureColorToBlack},
    {V::SoftSensitivity, K::Combo, ids::CaptureBlackToColor},
    {V::KeepColor, K::Combo, ids::CaptureKeepColor},
    {V::Sensitivity, K::Digits, ids::CaptureSensitivity},
    {V::NightStart, K::Time, ids::CaptureNightStart},
    {V::NightEnd, K::Time, ids::CaptureNightEnd},
    {V::Brightness, K::Digits, ids::CaptureBrightness},
    {V::Saturation, K::Digits, ids::CaptureSaturation},
    {V::Sharpness, K::Digits, ids::CaptureSharpness},
    {V::Contrast, K::Digits, ids::CaptureContrast},
    {V::BackLight, K::Digits, ids::CaptureBackLight},
    {V::TvSystem, K::Combo, ids::CaptureTvSystem},
    {V::DayNight, K::Combo, ids::CaptureDayNight},
    {V::WhiteBalance, K::Combo, ids::CaptureWhiteBalance},
    {V::Switch2A, K::Combo, ids::CaptureSwitch2A},
    {V::Binning, K::Combo, ids::CaptureBinning},
    {V::Corridor, K::Combo, ids::CaptureCorridor},
    {V::HFlip, K::Combo, ids::CaptureHFlip},
    {V::VFlip, K::Combo, ids::CaptureVFlip},
    {V::Overexposure, K::Combo, ids::CaptureOverexposure},
};

constexpr Row kRightRows[] = {
    {V::AeStep, K::Digits, ids::CaptureAeStep},
    {V::AeTolerance, K::Digits, ids::CaptureAeTolerance},
    {V::ExposureMode, K::Combo, ids::CaptureExposureMode},
    {V::Shutter, K::Combo, ids::CaptureShutter},
    {V::LongestExposure, K::Check, ids::CaptureLongestExposure},
    {V::DayGain, K::Slider, ids::CaptureDayGain},
    {V::NightGain, K::Slider, ids::CaptureNightGain},
    {V::Ldc, K::Combo, ids::CaptureLdc},
    {V::LdcX, K::Slider, ids::CaptureLdcX},
    {V::LdcY, K::Slider, ids::CaptureLdcY},
    {V::LdcRatio, K::Slider, ids::CaptureLdcRatio},
    {V::Starlight, K::Combo, ids::CaptureStarlight},
    {V::Style, K::Combo, ids::CaptureStyle},
    {V::Denoise, K::Combo, ids::CaptureDenoise},
    {V::DenoiseDay, K::Slider, ids::CaptureDenoiseDay},
    {V::DenoiseNight, K::Slider, ids::CaptureDenoiseNight},
    {V::Wdr, K::Combo, ids::CaptureWdr},
    {V::WdrStrength, K::Slider, ids::CaptureWdrStrength},
    {V::WdrStart, K::Time, ids::MediaStartTime},
    {V::WdrEnd, K::Time, ids::MediaEndTime},
    {V::Defog, K::Combo, ids::CaptureDefog},
    {V::DefogStrength, K::Slider, ids::CaptureDefogStrength},
};

// A check box carries its own caption; a slider has its read-only box beside it.
constexpr std::size_t LinesOf(const Row& row) { return row.kind == K::Check ? 1 : row.kind == K::Slider ? 3 : 2; }

// Sums the table slots a column needs. The right column has one check box (1), nine sliders (27)
// and twelve other rows (24), 52 in all. The left column has 23 two-slot rows, 46 in all.
template <std::size_t N>
constexpr std::size_t LinesOf(const Row (&rows)[N])
{
    std::size_t count = 0;
    for (const Row& row : rows)
        count += LinesOf(row);
    return count;
}

constexpr std::size_t kFixedLines = 5;
// 5 + 46 + 52 = 103 slots, exactly as many as MakeTable writes, so no slot is left default.
constexpr std::size_t kLineCount = kFixedLines + LinesOf(kLeftRows) + LinesOf(kRightRows);

struct Column {
    int captionX, captionWidth, fieldX, fieldWidth;
};

// Writes a column's controls into t from index `at` and returns the next free index. A check box
// takes one slot, widened by 60 to hold its own caption. Every other row takes a caption with id
// control + kCaptionOf and then its field. A slider also takes a read-only box with id control +
// kBoxOf.
template <std::size_t N>
constexpr std::size_t AddRows(std::array<PageControl, kLineCount>& t, std::size_t at, const Row (&rows)[N], Column c)
{
    for (std::size_t i = 0; i < N; ++i) {
        const Row& row = rows[i];
        // For example, DayGain is right-column row 5, so y = 20 + 5 * 12 = 80. Its caption sits at
        // (172, 82), its slider at (260, 80) with width 116, and its box at (380, 80).
        const int y = kFirstRowY + static_cast<int>(i) * kStep;
        if (row.kind == K::Check) {
            // The offsets y + 1 (height 10) and y + 2 (height 8 below) center the check box and
            // the captions on the 11-high field.
            t[at++] = {row.control, K::Check, row.caption, nullptr, c.captionX, y + 1, c.captionWidth + 60, 10};
            continue;
        }
        t[at++] = {row.control + V::kCaptionOf, K::Label, row.caption, nullptr, c.captionX, y + 2, c.captionWidth, 8};
        // Digits and Time fields get a fixed width of 60 in both columns.
        const int width = row.kind == K::Slider ? kSliderWidth : row.kind == K::Combo ? c.fieldWidth : 60;
        t[at++] = {row.control, row.kind, 0, nullptr, c.fieldX, y, width, kControlHeight};
        if (row.kind == K::Slider)
            t[at++] = {row.control + V::kBoxOf, K::ReadOnly, 0, nullptr, kBoxX, y, kBoxWidth, kControlHeight};
    }
    return at;
}

// The five fixed controls fill slots 0 to 4, which is why kFixedLines is 5.
constexpr std::array<PageControl, kLineCount> MakeTable()
{
    std::array<PageControl, kLineCount> t = {{
        {V::Frame, K::Group, 0, nullptr, layout::kFrameX, layout::kFrameY, layout::kFrameWidth, 296},
        {CConfigPage::kApplyBoxId, K::Check, ids::MediaCaptureTitle, nullptr, layout::kApplyX, kApplyY, 140, 10},
        {V::Advanced, K::Group, ids::CaptureAdvanced, nullptr, kGroupX, kGroupY, kGroupWidth, 280},
        {V::Defaults, K::Button, ids::MediaDefaults, nullptr, kLeftCaptionX, kButtonY, 56, layout::kButtonHeight},
        {CConfigPage::kSaveButtonId, K::Button, ids::Save, nullptr, kLeftCaptionX + 60, kButtonY, layout::kButtonWidth,
         layout::kButtonHeight},
    }};
    std::size_t at = kFixedLines;
    at = AddRows(t, at, kLeftRows, {kLeftCaptionX, kLeftCaptionWidth, kLeftFieldX, kLeftFieldWidth});
    // The returned index, which at this point equals kLineCount, is not needed.
    AddRows(t, at, kRightRows, {kRightCaptionX, kRightCaptionWidth, kRightFieldX, kRightFieldWidth});
    return t;
}

constexpr auto kTable = MakeTable();

// Registers each row with its stack under the field id, together with every control that moves
// with it. The ids match those AddRows created: the field alone for a check box, plus the caption
// for other rows, plus the box for a slider.
template <std::size_t N>
void AddStackRows(RowStack& stack, const Row (&rows)[N])
{
    for (const Row& row : rows) {
        if (row.kind == K::Check)
            stack.addRow(row.control, {row.control});
        else if (row.kind == K::Slider)
            stack.addRow(row.control, {row.control + V::kCaptionOf, row.control, row.control + V::kBoxOf});
        else
            stack.addRow(row.control, {row.control + V::kCaptionOf, row.control});
    }
}

// The order must match the numbers RowShown tests: position 2 is passive, 4 is reverse and 5 is
// the soft photoresistor mode.
constexpr uint32_t kModes[] = {ids::CaptureModeActive,  ids::CaptureModeDayNight, ids::CaptureModePassive,
                               ids::CaptureModeManual,  ids::CaptureModeReverse,  ids::CaptureModeSoft};
constexpr uint32_t kLevels[] = {ids::MediaLow, ids::MediaMedium, ids::MediaHigh};
constexpr uint32_t kNoYes[] = {ids::MediaNo, ids::MediaYes};
constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
constexpr uint32_t kNightDay[] = {ids::MediaNight, ids::MediaDay};
constexpr uint32_t kWhiteBalance[] = {ids::AwbAuto, ids::AwbLocked, ids::AwbIncandescent, ids::AwbFluorescent,
                                      ids::AwbWarm, ids::AwbTungsten, ids::AwbManual};
// Position 1 is manual, matching kManualExposure.
constexpr uint32_t kExposureModes[] = {ids::MediaAuto, ids::MediaManual, ids::ExposureAntiFlicker};
constexpr uint32_t kStyles[] = {ids::StyleNormal, ids::StyleWarm, ids::StyleCool};
// Position 2 is manual, matching kManualDenoise.
constexpr uint32_t kDenoiseModes[] = {ids::DenoiseAntiSmear, ids::MediaAuto, ids::MediaManual};
// Positions 1 and 2 match kWdrOn and kWdrByPeriod.
constexpr uint32_t kWdrModes[] = {ids::EditorDisabled, ids::EditorEnabled, ids::WdrByPeriod};
// Position 1 is the "enabled" entry, matching kDefogOn.
constexpr uint32_t kDefogModes[] = {ids::MediaAuto, ids::EditorEnabled, ids::EditorDisabled};

// Work modes and the choices that open rows.
enum : int32_t { kPassiveMode = 2, kReversePassiveMode = 4, kSoftPhotoresistorMode = 5 };
constexpr int32_t kManualExposure = 1;
constexpr int32_t kManualDenoise = 2;
constexpr int32_t kWdrOn = 1, kWdrByPeriod = 2;
constexpr int32_t kDefogOn = 1;
// "走廊模式" stores the rotation itself.
constexpr int32_t kCorridorValues[] = {0, 90};

} // namespace

// For example, IrcutMode 4 hides Luma, shows Delay and hides both soft rows. ExposureMode 1 shows
// Shutter, LongestExposure and both gains. With a default-constructed record, only the default
// branch rows show, as the constructor relies on.
bool CMediaCaptureDlg::RowShown(int control, const settings::CaptureSettings& c)
{
    switch (control) {
    case Luma: return c.IrcutMode == kPassiveMode;
    case Delay: return c.IrcutMode == kPassiveMode || c.IrcutMode == kReversePassiveMode;
    case SoftLuma:
    case SoftSensitivity: return c.IrcutMode == kSoftPhotoresistorMode;
    case Shutter:
    case LongestExposure:
    case DayGain:
    case NightGain: return c.ExposureMode == kManualExposure;
    case LdcX:
    case LdcY:
    case LdcRatio: return c.ldcEnable == 1;
    case DenoiseDay:
    case DenoiseNight: return c.DenoiseMode == kManualDenoise;
    // The strength shows when WDR is on or set by period; the start and end times show only for
    // the period mode.
    case WdrStrength: return c.Mode == kWdrOn || c.Mode == kWdrByPeriod;
    case WdrStart:
    case WdrEnd: return c.Mode == kWdrByPeriod;
    case DefogStrength: return c.DefogMode == kDefogOn;
    default: return true;
    }
}

CMediaCaptureDlg::CMediaCaptureDlg(PageContext context, QWidget* parent)
    : CConfigPage(kPageNumber, context, parent), m_left(*this, kTable, kFirstRowY, kStep),
      m_right(*this, kTable, kFirstRowY, kStep)
{
    build(kTable);
    AddStackRows(m_left, kLeftRows);
    AddStackRows(m_right, kRightRows);

    settings::CaptureSettings& c = block().capture;
    // One handler is shared by the five choices that decide visibility: Mode, ExposureMode, Ldc,
    // Denoise and Wdr.
    const auto rules = [this] { applyRules(); };
    bindChoice(Mode, &c.IrcutMode, kModes).onChange(rules);
    bindNumber(Luma, &c.IrcutLuma);
    AddNumberEntries(control<QComboBox>(Delay), 0, 15);
    bindChoice(Delay, &c.IrcutDelayValue, {});
    bindChoice(SoftLuma, &c.soft_pr_luma_day_to_night, kLevels);
    bindChoice(SoftSensitivity, &c.SoftPhotoresistanceSensitivity, kLevels);
    bindChoice(KeepColor, &c.IrcutKeepColor, kNoYes);
    bindNumber(Sensitivity, &c.IrcutSensitivity);
    bindTime(NightStart, &c.IrcutNightStartTime.hour, &c.IrcutNightStartTime.minute, &c.IrcutNightStartTime.second);
    bindTime(NightEnd, &c.IrcutNightEndTime.hour, &c.IrcutNightEndTime.minute, &c.IrcutNightEndTime.second);
    bindNumber(Brightness, &c.Brightness);
    bindNumber(Saturation, &c.Saturation);
    bindNumber(Sharpness, &c.Sharpness);
    bindNumber(Contrast, &c.Contrast);
    bindNumber(BackLight, &c.BackLight);
    AddFixedEntries(control<QComboBox>(TvSystem), {"60HZ", "50HZ"});
    bindChoice(TvSystem, &c.TVSystem, {});
    bindChoice(DayNight, &c.DayNight, kNightDay);
    bindChoice(WhiteBalance, &c.AWBMode, kWhiteBalance);
    bindChoice(Switch2A, &c.Switch2A, kSwitch);
    AddFixedEntries(control<QComboBox>(Binning), {"BINNING", "SKIP"});
    bindChoice(Binning, &c.BinningSkip, {});
    // Corridor gets its "disabled" caption from a string id, then "90" as a fixed entry.
    fillList(Corridor, std::array{ids::EditorDisabled});
    AddFixedEntries(control<QComboBox>(Corridor), {"90"});
    // The value list maps entry 0 to Rotation 0 and entry 1 to Rotation 90, so the record holds
    // degrees rather than the list position.
    bindings().add<ChoiceBinding>(control<QComboBox>(Corridor), &c.Rotation,
                                  std::vector<int32_t>(std::begin(kCorridorValues), std::end(kCorridorValues)));
    bindChoice(HFlip, &c.HFlip, kSwitch);
    bindChoice(VFlip, &c.VFlip, kSwitch);
    bindChoice(Overexposure, &c.PreventOverexposure, kSwitch);

    bindNumber(AeStep, &c.AEStep);
    bindNumber(AeTolerance, &c.AETolerance);
    bindChoice(ExposureMode, &c.ExposureMode, kExposureModes).onChange(rules);
    // Entry 0 is automatic, then nine fixed shutter speeds; ExposureTime stores the position, 0 to
    // 9.
    fillList(Shutter, std::array{ids::MediaAuto});
    AddFixedEntries(control<QComboBox>(Shutter),
                    {"1/25", "1/50", "1/100", "1/250", "1/500", "1/1250", "1/2000", "1/3000", "1/5000"});
    bindChoice(Shutter, &c.ExposureTime, {});
    bindCheck(LongestExposure, &c.SemiautoMode);
    // Each slider is bound with the id of its read-only box, and its range is given here: 0 to 100
    // for the gains and lens values, 0 to 10 for denoise, and 0 to 255 for defog.
    bindSlider(DayGain, DayGain + kBoxOf, &c.DaySystemGain, 0, 100);
    bindSlider(NightGain, NightGain + kBoxOf, &c.NightSystemGain, 0, 100);
    bindChoice(Ldc, &c.ldcEnable, kSwitch).onChange(rules);
    bindSlider(LdcX, LdcX + kBoxOf, &c.centorX, 0, 100);
    bindSlider(LdcY, LdcY + kBoxOf, &c.centorY, 0, 100);
    bindSlider(LdcRatio, LdcRatio + kBoxOf, &c.ratio, 0, 100);
    bindChoice(Starlight, &c.starlightEnable, kSwitch);
    bindChoice(Style, &c.ColorStyleMode, kStyles);
    bindChoice(Denoise, &c.DenoiseMode, kDenoiseModes).onChange(rules);
    bindSlider(DenoiseDay, DenoiseDay + kBoxOf, &c.DenoiseDayStrenth, 0, 10);
    bindSlider(DenoiseNight, DenoiseNight + kBoxOf, &c.DenoiseNightStrenth, 0, 10);
    bindChoice(Wdr, &c.Mode, kWdrModes).onChange(rules);
    bindSlider(WdrStrength, WdrStrength + kBoxOf, &c.StrenthTarget, 0, 100);
    bindTime(WdrStart, &c.DRCStartTime.hour, &c.DRCStartTime.minute, &c.DRCStartTime.second);
    bindTime(WdrEnd, &c.DRCEndTime.hour, &c.DRCEndTime.minute, &c.DRCEndTime.second);
    bindChoice(Defog, &c.DefogMode, kDefogModes).onChange(rules);
    bindSlider(DefogStrength, DefogStrength + kBoxOf, &c.DefogValue, 0, 255);

    connect(control<QPushButton>(Defaults), &QPushButton::clicked, this, &CMediaCaptureDlg::restoreDefaults);
    // Until the first reload every list shows its first entry, so no rule opens a row.
    arrangeRows(settings::CaptureSettings{});
}

void CMediaCaptureDlg::applyRules() { arrangeRows(block().capture); }

// Both stacks apply the same rules to the given values. Only the right column's bottom is used,
// because the "高级参数" group holds only that column.
void CMediaCaptureDlg::arrangeRows(const settings::CaptureSettings& capture)
{
    const auto shown = [&capture](int control) { return RowShown(control, capture); };
    m_left.arrange(shown);
    const int bottom = m_right.arrange(shown);
    QWidget* group = controlWidget(Advanced);
    // The group keeps its width, and its height ends 8 units below the last shown right-column
    // row.
    group->resize(group->width(), bottom + 8 - group->y());
}

// "默认参数": the default values into the record (the apply flag stays), then on the page.
void CMediaCaptureDlg::restoreDefaults()
{
    // reload then shows the new record values on the controls.
    settings::ApplyDefaultButtonValues(block().capture);
    reload();
}

} // namespace vx::config::editor

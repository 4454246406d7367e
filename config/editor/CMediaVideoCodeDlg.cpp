/*
 * Builds the video encoding page from a fixed control table, fills every list, and binds each
 * control to a field of the record's encode block. A RowStack holds the five rows of the advanced
 * group. arrangeAdvanced lays those rows out again whenever the WDR mode changes: it shows or
 * hides the two period-time rows, resizes the group, moves both buttons under it and resizes the
 * page frame under the buttons. The constructor arranges once for mode 0. After that, applyRules
 * rearranges from the stored mode.
 */
#include "config/editor/CMediaVideoCodeDlg.h"

#include "config/editor/FixedEntries.h"
#include "resources/DialogTemplate.h"
#include "resources/StringIds.h"
#include "settings/ConfigDefaults.h"
#include "settings/ConfigSettings.h"

#include <QComboBox>
#include <QPushButton>

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;
using E = CMediaVideoCodeDlg;

namespace {

// The main and sub columns are 100 units wide with an 8-unit gap between them, so kSubX lies 108
// units right of kMainX. Each caption fills the space from kCaptionX up to 4 units before the main
// column.
constexpr int kColumnWidth = 100;
constexpr int kMainX = kFieldX - 12, kSubX = kMainX + kColumnWidth + 8;
constexpr int kCaptionW = kMainX - kCaptionX - 4;
constexpr int kGroupX = 8, kGroupWidth = 404;
// The advanced group starts on the eighth row pitch. Its first row sits 12 units below the group's
// top, which leaves room for the group title.
constexpr int kGroupY = RowY(7);
constexpr int kAdvancedFirstRowY = kGroupY + 12;
// Worked number: AdvancedY(2) = kGroupY + 12 + 2 * kRowStep. Each caption in the group is placed 2
// units lower than its field so the text lines up.
constexpr int AdvancedY(int row) { return kAdvancedFirstRowY + row * kRowStep; }
constexpr int kTimeWidth = 60;

// The frame height of 280 and the buttons' y of 0 are only starting values. arrangeAdvanced
// resizes the frame and moves both buttons once the rows are laid out.
constexpr PageControl kTable[] = {
    {E::Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, 280},
    {CConfigPage::kApplyBoxId, K::Check, ids::MediaEncodeTitle, nullptr, kApplyX, kApplyY, 200, 10},
    {E::MainHeader, K::Label, ids::EncodeMain, nullptr, kMainX, CaptionY(0), kColumnWidth, 8},
    {E::SubHeader, K::Label, ids::EncodeSub, nullptr, kSubX, CaptionY(0), kColumnWidth, 8},
    {E::FormatLabel, K::Label, ids::EncodeFormat, nullptr, kCaptionX, CaptionY(1), kCaptionW, 8},
    {E::MainFormat, K::Combo, 0, nullptr, kMainX, RowY(1), kColumnWidth, kRowHeight},
    {E::SubFormat, K::Combo, 0, nullptr, kSubX, RowY(1), kColumnWidth, kRowHeight},
    {E::ResolutionLabel, K::Label, ids::EncodeResolution, nullptr, kCaptionX, CaptionY(2), kCaptionW, 8},
    {E::MainResolution, K::Combo, 0, nullptr, kMainX, RowY(2), kColumnWidth, kRowHeight},
    {E::SubResolution, K::Combo, 0, nullptr, kSubX, RowY(2), kColumnWidth, kRowHeight},
    {E::RateLabel, K::Label, ids::EncodeRateControl, nullptr, kCaptionX, CaptionY(3), kCaptionW, 8},
    {E::MainRate, K::Combo, 0, nullptr, kMainX, RowY(3), kColumnWidth, kRowHeight},
    {E::SubRate, K::Combo, 0, nullptr, kSubX, RowY(3), kColumnWidth, kRowHeight},
    {E::IntervalLabel, K::Label, ids::EncodeInterval, nullptr, kCaptionX, CaptionY(4), kCaptionW, 8},
    {E::MainInterval, K::Digits, 0, nullptr, kMainX, RowY(4), kColumnWidth, kRowHeight},
    {E::SubInterval, K::Digits, 0, nullptr, kSubX, RowY(4), kColumnWidth, kRowHeight},
    {E::BitRateLabel, K::Label, ids::EncodeBitRate, nullptr, kCaptionX, CaptionY(5), kCaptionW, 8},
    {E::MainBitRate, K::Digits, 0, nullptr, kMainX, RowY(5), kColumnWidth, kRowHeight},
    {E::SubBitRate, K::Digits, 0, nullptr, kSubX, RowY(5), kColumnWidth, kRowHeight},
    {E::FrameRateLabel, K::Label, ids::EncodeFrameRate, nullptr, kCaptionX, CaptionY(6), kCaptionW, 8},
    {E::MainFrameRate, K::Combo, 0, nullptr, kMainX, RowY(6), kColumnWidth, kRowHeight},
    {E::SubFrameRate, K::Combo, 0, nullptr, kSubX, RowY(6), kColumnWidth, kRowHeight},
    {E::Advanced, K::Group, ids::EncodeAdvanced, nullptr, kGroupX, kGroupY, kGroupWidth, 100},
    {E::ProfileLabel, K::Label, 0, "BaseProfile", kCaptionX, AdvancedY(0) + 2, kCaptionW, 8},
    {E::Profile, K::Combo, 0, nullptr, kMainX, AdvancedY(0), kColumnWidth, kRowHeight},
    {E::WdrLabel, K::Label, ids::EncodeWdr, nullptr, kCaptionX, AdvancedY(1) + 2, kCaptionW, 8},
    {E::Wdr, K::Combo, 0, nullptr, kMainX, AdvancedY(1), kColumnWidth, kRowHeight},
    {E::WdrStartLabel, K::Label, ids::MediaStartTime, nullptr, kCaptionX, AdvancedY(2) + 2, kCaptionW, 8},
    {E::WdrStart, K::Time, 0, nullptr, kMainX, AdvancedY(2), kTimeWidth, kRowHeight},
    {E::WdrEndLabel, K::Label, ids::MediaEndTime, nullptr, kCaptionX, AdvancedY(3) + 2, kCaptionW, 8},
    {E::WdrEnd, K::Time, 0, nullptr, kMainX, AdvancedY(3), kTimeWidth, kRowHeight},
    {E::PrivateLabel, K::Label, ids::EncodePrivateData, nullptr, kCaptionX, AdvancedY(4) + 2, kCaptionW, 8},
    {E::Private, K::Combo, 0, nullptr, kMainX, AdvancedY(4), kColumnWidth, kRowHeight},
    // Both buttons follow the group's end.
    {E::Defaults, K::Button, ids::MediaDefaults, nullptr, kMainX, 0, 56, kButtonHeight},
    {CConfigPage::kSaveButtonId, K::Button, ids::Save, nullptr, kMainX + 60, 0, kButtonWidth, kButtonHeight},
};

// The entry index is the stored value. For "WDR模式", 2 means by period. The private-data list
// starts with "启用" because its field stores the disable flag: index 0 stores 0.
constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
constexpr uint32_t kWdrModes[] = {ids::EditorDisabled, ids::EditorEnabled, ids::EncodeWdrByPeriod};
constexpr uint32_t kPrivateData[] = {ids::EditorEnabled, ids::EditorDisabled};

// The group ends 12 pixels below its last row; the buttons sit 6 units below the group and
// the page frame 8 units below them.
constexpr int kGroupBottomMargin = 12;
constexpr int kButtonGap = 6;
constexpr int kFrameBottomMargin = 8;

// The formats must stay in this order, because index 2 ("H265+") is what kH265PlusChoice tests.
// The frame-rate list holds 1 to 30, so index 19 shows "20".
void FillFormats(QComboBox* combo) { AddFixedEntries(combo, {"H264", "H265", "H265+"}); }
void FillRateControls(QComboBox* combo) { AddFixedEntries(combo, {"CBR", "VBR", "CVBR"}); }
void FillFrameRates(QComboBox* combo) { AddNumberEntries(combo, 1, 30); }

} // namespace

CMediaVideoCodeDlg::CMediaVideoCodeDlg(PageContext context, QWidget* parent)
    : CConfigPage(kPageNumber, context, parent), m_advanced(*this, kTable, kAdvancedFirstRowY, kRowStep)
{
    // The rows are handed to the RowStack top to bottom, each with its caption, and arrange walks
    // them in that order. Hiding the two time rows therefore lets "私有数据" move up into their place.
    build(kTable);
    m_advanced.addRow(Profile, {ProfileLabel, Profile});
    m_advanced.addRow(Wdr, {WdrLabel, Wdr});
    m_advanced.addRow(WdrStart, {WdrStartLabel, WdrStart});
    m_advanced.addRow(WdrEnd, {WdrEndLabel, WdrEnd});
    m_advanced.addRow(Private, {PrivateLabel, Private});

    settings::EncodeSettings& e = block().encode;
    for (int list : {MainFormat, SubFormat})
        FillFormats(control<QComboBox>(list));
    // These lists were filled just above, so no caption ids are passed. A format change also
    // rewrites the stream's H.265+ flag: index 2 sets it to 1, and any other choice, such as
    // "H265" at index 1, clears it to 0.
    bindChoice(MainFormat, &e.mainFormat, {}).onChange([&e] { e.H265plus = e.mainFormat == kH265PlusChoice ? 1 : 0; });
    bindChoice(SubFormat, &e.subFormat, {}).onChange([&e] { e.H265subplus = e.subFormat == kH265PlusChoice ? 1 : 0; });
    // The stored resolution is the entry's index in these lists. Reordering or inserting an entry
    // changes what every saved index means.
    AddFixedEntries(control<QComboBox>(MainResolution), {"2880X1620", "2592X1944", "2592X1520", "2560X1440",
                                                         "2048X1520", "2304X1296", "1080P", "960P", "720P"});
    AddFixedEntries(control<QComboBox>(SubResolution), {"256X192", "288X192", "320X192", "352X192", "QVGA", "CIF",
                                                        "480X360", "640X360", "720X480", "448P", "VGA", "D1"});
    bindChoice(MainResolution, &e.mainResolution, {});
    bindChoice(SubResolution, &e.subResolution, {});
    for (int list : {MainRate, SubRate})
        FillRateControls(control<QComboBox>(list));
    bindChoice(MainRate, &e.mainRateControl, {});
    bindChoice(SubRate, &e.subRateControl, {});
    bindNumber(MainInterval, &e.mainInitquant);
    bindNumber(SubInterval, &e.subInitquant);
    bindNumber(MainBitRate, &e.mainBitRate);
    bindNumber(SubBitRate, &e.subBitRate);
    for (int list : {MainFrameRate, SubFrameRate})
        FillFrameRates(control<QComboBox>(list));
    bindChoice(MainFrameRate, &e.mainFrameRate, {});
    bindChoice(SubFrameRate, &e.subFrameRate, {});
    bindChoice(Profile, &e.EncodeProfile, kSwitch);
    // A WDR change re-runs applyRules, which rearranges the advanced group from the mode just
    // stored.
    bindChoice(Wdr, &e.WDRMode, kWdrModes).onChange([this] { applyRules(); });
    // Each time box writes its hour, minute and second into three separate fields of the period.
    bindTime(WdrStart, &e.WDRStartTime.hour, &e.WDRStartTime.minute, &e.WDRStartTime.second);
    bindTime(WdrEnd, &e.WDREndTime.hour, &e.WDREndTime.minute, &e.WDREndTime.second);
    bindChoice(Private, &e.DisablePrivateData, kPrivateData);

    // Shown, not stored; the interval and bit-rate boxes start empty.
    showInitialChoice(SubResolution, kInitialSubResolution);
    // Worked numbers against the lists above: sub resolution index 11 is "D1", main frame rate
    // index 19 is "20", and sub frame rate index 24 is "25".
    showInitialChoice(MainFrameRate, kInitialMainFrameRate);
    showInitialChoice(SubFrameRate, kInitialSubFrameRate);
    showInitialChoice(Private, kInitialPrivateData);
    connect(control<QPushButton>(Defaults), &QPushButton::clicked, this, &CMediaVideoCodeDlg::restoreDefaults);
    // Mode 0 hides the period times until the first reload brings the record's mode in.
    arrangeAdvanced(0);
}

// This reads the record, not the list, so it follows whatever the last binding or reload stored.
void CMediaVideoCodeDlg::applyRules() { arrangeAdvanced(block().encode.WDRMode); }

// "启用" and "按时间段启用" show the period times; "禁用" (or a mode no entry names) hides them.
void CMediaVideoCodeDlg::arrangeAdvanced(int wdrMode)
{
    // Any mode other than 1 or 2 hides the times, including values no entry shows.
    const bool times = wdrMode == 1 || wdrMode == 2;
    // arrange keeps every row except the two time rows, which it keeps only when the times are
    // shown. It returns the bottom of the last row it placed, which serves as the group's lower
    // edge.
    const int last = m_advanced.arrange([times](int row) { return (row != WdrStart && row != WdrEnd) || times; });
    const res::DialogUnits units(font());
    QWidget* group = controlWidget(Advanced);
    // The group's new height runs from its own top to 12 below that last row.
    group->resize(group->width(), last + kGroupBottomMargin - group->y());
    // The gap and button height are dialog units, converted with the page font. The frame ends one
    // button height plus 8 units below the buttons' top.
    const int buttonsY = group->y() + group->height() + units.toPixelsY(kButtonGap);
    for (int button : {int(Defaults), kSaveButtonId}) {
        QWidget* widget = controlWidget(button);
        widget->move(widget->x(), buttonsY);
    }
    QWidget* frame = controlWidget(Frame);
    frame->resize(frame->width(),
                  buttonsY + units.toPixelsY(kButtonHeight + kFrameBottomMargin) - frame->y());
}

// "默认参数": the default values into the record (the apply flag stays), then on the page.
void CMediaVideoCodeDlg::restoreDefaults()
{
    // The defaults are written into the record first. reload then shows them and, through
    // applyRules, rearranges the advanced group for the restored WDR mode.
    settings::ApplyDefaultButtonValues(block().encode);
    reload();
}

} // namespace vx::config::editor

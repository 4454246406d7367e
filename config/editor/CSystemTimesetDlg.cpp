/*
 * Builds the clock page from one table that holds every row. It then shows and repositions rows by
 * the update mode: the NTP rows, the manual time row, or neither. The device time is bound by a
 * local FieldBinding that writes all six values at once from the date and time picker and loads a
 * fixed fallback when the stored values are no valid date. Mode changes re-run arrangeRows,
 * daylight-saving changes re-run enableDaylightSaving, and applyRules runs both. The constructor
 * shows its initial choices without storing them, then lays out the NTP rows with the daylight
 * controls disabled.
 */
#include "config/editor/CSystemTimesetDlg.h"

#include "resources/DialogTemplate.h"
#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>

#include <initializer_list>
#include <tuple>
#include <vector>

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

namespace {

// What the date and time picker shows for a stored time that is no date (a settings file
// written before any time was chosen holds zeros).
const QDateTime kNoStoredTime(QDate(2000, 1, 1), QTime(0, 0, 0));

// The manual device time: six 16-bit values, stored whole on every change of the picker
// (the weekday is not stored).
class DeviceTimeBinding final : public FieldBinding {
public:
    // Keeps pointers to the picker and the clock record, which must outlive the binding.
    DeviceTimeBinding(BindingSet& set, QDateTimeEdit* edit, settings::DeviceTime* field)
        : FieldBinding(set), m_edit(edit), m_field(field)
    {
        // The handler is connected with the picker as context, so it stops when the picker is
        // destroyed.
        QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this](const QDateTime& value) {
            // Changes while loading() reports true are skipped, so filling the picker from the
            // record does not write it back; invalid values are dropped too.
            if (loading() || !value.isValid())
                return;
            const QDate date = value.date();
            const QTime time = value.time();
            *m_field = {static_cast<int16_t>(date.year()), static_cast<int16_t>(date.month()),
                        static_cast<int16_t>(date.day()),  static_cast<int16_t>(time.hour()),
                        static_cast<int16_t>(time.minute()), static_cast<int16_t>(time.second())};
            // changed() is raised only after all six values are written, so whatever it notifies
            // sees a complete time.
            changed();
        });
    }
    void load() override
    {
        // A zeroed record builds QDate(0, 0, 0), which is invalid, so the picker shows
        // kNoStoredTime instead; a day such as February 30 falls back the same way.
        const QDateTime stored(QDate(m_field->year, m_field->month, m_field->day),
                               QTime(m_field->hour, m_field->minute, m_field->second));
        m_edit->setDateTime(stored.isValid() ? stored : kNoStoredTime);
    }

private:
    QDateTimeEdit* m_edit;
    settings::DeviceTime* m_field;
};

// Columns of the daylight-saving rows.
constexpr int kMonthX = kFieldX, kMonthW = 52;
// Each column starts 3 units after the previous one ends: the month at kFieldX, the week at
// kFieldX + 55, the weekday at + 106, and the time at + 157.
constexpr int kWeekX = kMonthX + kMonthW + 3, kWeekW = 48;
constexpr int kWeekdayX = kWeekX + kWeekW + 3, kWeekdayW = 48;
constexpr int kDstTimeX = kWeekdayX + kWeekdayW + 3, kDstTimeW = 56;
// The zone list is wider than the other fields, and the constructor also gives its drop-down list
// a minimum width.
constexpr int kZoneWidth = 270;

// Rows in their order on the page; the table's y values are those of the NTP layout and
// arrangeRows() moves the rows that remain.
constexpr PageControl kTable[] = {
    {CSystemTimesetDlg::Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, 200},
    {CConfigPage::kApplyBoxId, K::Check, ids::ClockTitle, nullptr, kApplyX, kApplyY, 200, 10},
    {CSystemTimesetDlg::ModeLabel, K::Label, ids::ClockMode, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 8},
    {CSystemTimesetDlg::Mode, K::Combo, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
    {CSystemTimesetDlg::ZoneLabel, K::Label, ids::ClockZone, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 8},
    {CSystemTimesetDlg::Zone, K::Combo, 0, nullptr, kFieldX, RowY(1), kZoneWidth, kRowHeight},
    {CSystemTimesetDlg::TimeLabel, K::Label, ids::ClockTime, nullptr, kCaptionX, CaptionY(2), kCaptionWidth, 8, true},
    {CSystemTimesetDlg::DeviceTime, K::DateTime, 0, nullptr, kFieldX, RowY(2), kFieldWidth, kRowHeight, true},
    {CSystemTimesetDlg::SetTime, K::Check, ids::ClockSetTime, nullptr, kFieldX + kFieldWidth + 6, RowY(2) + 1, 80, 10, true},
    {CSystemTimesetDlg::NtpServerLabel, K::Label, ids::ClockNtpServer, nullptr, kCaptionX, CaptionY(2), kCaptionWidth, 8},
    {CSystemTimesetDlg::NtpServer, K::Text, 0, nullptr, kFieldX, RowY(2), kFieldWidth, kRowHeight},
    {CSystemTimesetDlg::NtpPortLabel, K::Label, ids::ClockNtpPort, nullptr, kCaptionX, CaptionY(3), kCaptionWidth, 8},
    {CSystemTimesetDlg::NtpPort, K::Digits, 0, nullptr, kFieldX, RowY(3), kFieldWidth, kRowHeight},
    {CSystemTimesetDlg::RefreshLabel, K::Label, ids::ClockRefresh, nullptr, kCaptionX, CaptionY(4), kCaptionWidth, 8},
    {CSystemTimesetDlg::Refresh, K::Digits, 0, nullptr, kFieldX, RowY(4), kFieldWidth, kRowHeight},
    {CSystemTimesetDlg::RefreshUnit, K::Label, ids::ClockSeconds, nullptr, kFieldX + kFieldWidth + 6, CaptionY(4), 40, 8},
    {CSystemTimesetDlg::DstLabel, K::Label, ids::ClockDst, nullptr, kCaptionX, CaptionY(5), kCaptionWidth, 8},
    {CSystemTimesetDlg::Dst, K::Combo, 0, nullptr, kFieldX, RowY(5), kFieldWidth, kRowHeight},
    {CSystemTimesetDlg::DstStartLabel, K::Label, ids::ClockDstStart, nullptr, kCaptionX, CaptionY(6), kCaptionWidth, 8},
    {CSystemTimesetDlg::StartMonth, K::Combo, 0, nullptr, kMonthX, RowY(6), kMonthW, kRowHeight},
    {CSystemTimesetDlg::StartWeek, K::Combo, 0, nullptr, kWeekX, RowY(6), kWeekW, kRowHeight},
    {CSystemTimesetDlg::StartWeekday, K::Combo, 0, nullptr, kWeekdayX, RowY(6), kWeekdayW, kRowHeight},
    {CSystemTimesetDlg::StartTime, K::Time, 0, nullptr, kDstTimeX, RowY(6), kDstTimeW, kRowHeight},
    {CSystemTimesetDlg::DstEndLabel, K::Label, ids::ClockDstEnd, nullptr, kCaptionX, CaptionY(7), kCaptionWidth, 8},
    {CSystemTimesetDlg::EndMonth, K::Combo, 0, nullptr, kMonthX, RowY(7), kMonthW, kRowHeight},
    {CSystemTimesetDlg::EndWeek, K::Combo, 0, nullptr, kWeekX, RowY(7), kWeekW, kRowHeight},
    {CSystemTimesetDlg::EndWeekday, K::Combo, 0, nullptr, kWeekdayX, RowY(7), kWeekdayW, kRowHeight},
    {CSystemTimesetDlg::EndTime, K::Time, 0, nullptr, kDstTimeX, RowY(7), kDstTimeW, kRowHeight},
    {CSystemTimesetDlg::DeltaLabel, K::Label, ids::ClockDstDelta, nullptr, kCaptionX, CaptionY(8), kCaptionWidth, 8},
    {CSystemTimesetDlg::Delta, K::Combo, 0, nullptr, kFieldX, RowY(8), kFieldWidth, kRowHeight},
    {CConfigPage::kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(9), kButtonWidth, kButtonHeight},
};

// The order of these entries must match the mode values that arrangeRows tests; the third entry,
// cloud, gets neither the NTP rows nor the time row.
constexpr uint32_t kModes[] = {ids::ClockModeNtp, ids::ClockModeManual, ids::ClockModeCloud};
// There are 25 zone entries; the chosen index is stored in timeZone, and kInitialTimeZone picks
// the one shown at first.
constexpr uint32_t kZones[] = {
    ids::TimeZone0,  ids::TimeZone1,  ids::TimeZone2,  ids::TimeZone3,  ids::TimeZone4,
    ids::TimeZone5,  ids::TimeZone6,  ids::TimeZone7,  ids::TimeZone8,  ids::TimeZone9,
    ids::TimeZone10, ids::TimeZone11, ids::TimeZone12, ids::TimeZone13, ids::TimeZone14,
    ids::TimeZone15, ids::TimeZone16, ids::TimeZone17, ids::TimeZone18, ids::TimeZone19,
    ids::TimeZone20, ids::TimeZone21, ids::TimeZone22, ids::TimeZone23, ids::TimeZone24,
};
constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
constexpr uint32_t kMonths[] = {ids::Month1, ids::Month2, ids::Month3, ids::Month4,  ids::Month5,  ids::Month6,
                                ids::Month7, ids::Month8, ids::Month9, ids::Month10, ids::Month11, ids::Month12};
constexpr uint32_t kWeeks[] = {ids::DstWeek0, ids::DstWeek1, ids::DstWeek2, ids::DstWeek3, ids::DstWeek4};
// The weekdays start on Sunday here, unlike the Monday-first day list of the maintenance page.
constexpr uint32_t kWeekdays[] = {ids::Sunday,   ids::Monday, ids::Tuesday, ids::Wednesday,
                                  ids::Thursday, ids::Friday, ids::Saturday};
constexpr uint32_t kDeltas[] = {ids::ClockDelta30, ids::ClockDelta60, ids::ClockDelta90, ids::ClockDelta120};

// Every control that enableDaylightSaving and the constructor switch together; the Dst list itself
// stays enabled.
constexpr int kDaylightControls[] = {
    CSystemTimesetDlg::StartMonth, CSystemTimesetDlg::StartWeek, CSystemTimesetDlg::StartWeekday,
    CSystemTimesetDlg::StartTime,  CSystemTimesetDlg::EndMonth,  CSystemTimesetDlg::EndWeek,
    CSystemTimesetDlg::EndWeekday, CSystemTimesetDlg::EndTime,   CSystemTimesetDlg::Delta,
};

} // namespace

CSystemTimesetDlg::CSystemTimesetDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    // This builds every row, including the time row and the NTP rows that share rows 2 to 4 in the
    // table; arrangeRows decides which of them are visible.
    build(kTable);
    settings::ClockSettings& clock = block().clock;
    bindChoice(Mode, &clock.timeMode, kModes).onChange([this] { arrangeRows(); });
    bindChoice(Zone, &clock.timeZone, kZones);
    // Only the drop-down list is widened, so long zone names fit without widening the combo box
    // itself.
    control<QComboBox>(Zone)->view()->setMinimumWidth(kZoneDropDownWidth);
    // The custom binding is added to the page's binding set next to the standard ones.
    bindings().add<DeviceTimeBinding>(control<QDateTimeEdit>(DeviceTime), &clock.deviceTime);
    bindCheck(SetTime, &clock.setTime);
    bindText(NtpServer, clock.ServerIP);
    bindNumber(NtpPort, &clock.ServerPort);
    bindNumber(Refresh, &clock.RefreshInterval);
    bindChoice(Dst, &clock.dstEnable, kSwitch).onChange([this] { enableDaylightSaving(); });
    // The start and end rules are bound by one loop over two tuples, each pairing a rule record
    // with its month, week, weekday and time control ids.
    for (auto [rule, month, week, weekday, time] :
         {std::tuple{&clock.dstStart, StartMonth, StartWeek, StartWeekday, StartTime},
          std::tuple{&clock.dstEnd, EndMonth, EndWeek, EndWeekday, EndTime}}) {
        bindChoice(month, &rule->month, kMonths);
        bindChoice(week, &rule->week, kWeeks);
        bindChoice(weekday, &rule->weekday, kWeekdays);
        bindTime(time, &rule->hour, &rule->minute, &rule->second);
    }
    bindChoice(Delta, &clock.dstDelta, kDeltas);
    // Shown, not stored: the record keeps its values until the user chooses.
    bindings().withoutStoring([this] {
        for (int list : {Mode, Dst, StartMonth, StartWeek, StartWeekday, EndMonth, EndWeek, EndWeekday, Delta})
            control<QComboBox>(list)->setCurrentIndex(0);
        // The zone list shows kInitialTimeZone instead of index 0, and the picker shows the
        // fallback time.
        control<QComboBox>(Zone)->setCurrentIndex(kInitialTimeZone);
        control<QDateTimeEdit>(DeviceTime)->setDateTime(kNoStoredTime);
    });
    // The NTP layout, daylight saving disabled, until the first reload.
    arrangeRows();
    // These controls are disabled outright rather than through enableDaylightSaving, so the
    // record's dstEnable is not consulted until enableDaylightSaving or applyRules runs.
    setControlsEnabled(kDaylightControls, false);
}

void CSystemTimesetDlg::applyRules()
{
    // The layout changes visibility and position while enableDaylightSaving changes only
    // enablement, so neither step undoes the other.
    arrangeRows();
    enableDaylightSaving();
}

void CSystemTimesetDlg::enableDaylightSaving()
{
    // Only dstEnable == 1 enables all nine controls; 0 or any other value disables them.
    setControlsEnabled(kDaylightControls, block().clock.dstEnable == 1);
}

// Update mode 0 (NTP) shows the NTP rows, 1 (manual) the time row, any other mode neither.
void CSystemTimesetDlg::arrangeRows()
{
    const int mode = block().clock.timeMode;
    // Each row lists its control ids and whether the current mode shows it.
    struct Row {
        std::vector<int> controls;  // the caption first
        bool shown;
    };
    // The rows are in page order; a hidden row is still moved, but it does not advance the row
    // counter, so the rows after it close the gap.
    const Row rows[] = {
        {{TimeLabel, DeviceTime, SetTime}, mode == 1},
        {{NtpServerLabel, NtpServer}, mode == 0},
        {{NtpPortLabel, NtpPort}, mode == 0},
        {{RefreshLabel, Refresh, RefreshUnit}, mode == 0},
        {{DstLabel, Dst}, true},
        {{DstStartLabel, StartMonth, StartWeek, StartWeekday, StartTime}, true},
        {{DstEndLabel, EndMonth, EndWeek, EndWeekday, EndTime}, true},
        {{DeltaLabel, Delta}, true},
        {{kSaveButtonId}, true},
    };
    // Converts layout units to pixels with the page's font, so the moved rows line up with the
    // positions the table gave.
    const res::DialogUnits units(font());
    int next = 2;  // rows 0 and 1 (mode, zone) never move
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.controls.size(); ++i) {
            QWidget* widget = controlWidget(row.controls[i]);
            widget->setVisible(row.shown);
            // Captions (and the unit after the refresh box) sit lower than controls; the check
            // box sits one unit lower.
            const int id = row.controls[i];
            // For the refresh row, RefreshLabel at index 0 and RefreshUnit use CaptionY while
            // Refresh uses RowY; the save button, alone in its row, uses RowY.
            const bool caption = (i == 0 && id != kSaveButtonId) || id == RefreshUnit;
            const int y = caption ? CaptionY(next) : RowY(next) + (id == SetTime ? 1 : 0);
            // Only y changes; x stays as the table set it.
            widget->move(widget->x(), units.toPixelsY(y));
        }
        // Trace: in mode 0 the hidden time row sits at 2, then the NTP server is on 2, port 3,
        // refresh 4, DST 5, start 6, end 7, delta 8, save 9, and next ends at 10. In mode 1 the
        // time row is on 2, DST 3, start 4, end 5, delta 6, save 7.
        if (row.shown)
            ++next;
    }
    QWidget* frame = controlWidget(Frame);
    // next - 1 is the save button's row, because it is always shown last. The frame's height runs
    // from its own top to 8 units below the button; in mode 0 that bottom is RowY(9) +
    // kButtonHeight + 8.
    frame->resize(frame->width(), units.toPixelsY(RowY(next - 1) + kButtonHeight + 8) - frame->y());
}

} // namespace vx::config::editor

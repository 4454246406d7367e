// Every page round-trips: each control is edited as a user edits it, which must store at
// once and only inside the page's record; "保存" writes the block; a new editor on the file
// read back shows the same values and holds the same bytes, and saving again rewrites
// nothing. One row per control; a page joins the test by adding its rows.
#include "EditorFixture.h"

#include "config/editor/CHardwareLightInputDlg.h"
#include "config/editor/CMediaAudioCapture.h"
#include "config/editor/CMediaAudioCodeDlg.h"
#include "config/editor/CMediaCaptureDlg.h"
#include "config/editor/CMediaPrivacyCoverDlg.h"
#include "config/editor/CMediaScreenShotDlg.h"
#include "config/editor/CMediaTimetitleDlg.h"
#include "config/editor/CMediaVideoCodeDlg.h"
#include "config/editor/CNetwork28181Dlg.h"
#include "config/editor/CNetworkCloundDlg.h"
#include "config/editor/CNetworkEthernetDlg.h"
#include "config/editor/CNetworkFTPDlg.h"
#include "config/editor/CNetworkPPTPDlg.h"
#include "config/editor/CNetworkPlatformDlg.h"
#include "config/editor/CNetworkSmtpDlg.h"
#include "config/editor/CNetworkStreamDlg.h"
#include "config/editor/CSystemAccountDlg.h"
#include "config/editor/CSystemLanguageDlg.h"
#include "config/editor/CSystemMaintainDlg.h"
#include "config/editor/CSystemTimesetDlg.h"
#include "config/editor/CWarningMotionDlg.h"
#include "config/editor/EditorPages.h"

#include <QDate>
#include <QPoint>
#include <QTime>
#include <QVariant>

#include <set>

using namespace vx;
using namespace vx::test;
using namespace vx::config::editor;

namespace {

// An edit: a list index (int), a text typed or pasted (QString), a tick (bool), a time or a
// date and time, or a press at a point of a custom control (QPoint).
struct Edit {
    // Page number handed to ShowPage and page(); all rows with the same number form one test
    // instance.
    int page;
    // Control id handed to controlWidget; repeated controls use a base id plus an offset
    // (F::Server + 1) or P::FieldOf(row, column).
    int control;
    // Its type picks the branch in MakeEdit: a QTime sets only the time of a date-time edit, a
    // QDateTime sets both, and a QPoint is the only way to edit a custom control.
    QVariant value;
};

using M = CWarningMotionDlg;
using C = CSystemTimesetDlg;
using H = CHardwareLightInputDlg;
using V = CMediaCaptureDlg;
using T = CMediaTimetitleDlg;
using E = CMediaVideoCodeDlg;
using P = CMediaPrivacyCoverDlg;
// Every page's rows begin with a tick of this control, so it is edited before any other control of
// that page.
constexpr int Apply = CConfigPage::kApplyBoxId;

using Eth = CNetworkEthernetDlg;
using F = CNetworkFTPDlg;
using S = CNetworkSmtpDlg;
using Str = CNetworkStreamDlg;
using Plat = CNetworkPlatformDlg;
using Pptp = CNetworkPPTPDlg;
using G = CNetwork28181Dlg;

// Rows run in table order within a page, and later rows can depend on earlier ones (V::Mode goes
// to 2, then 5, to reach rows each mode opens). Each value must differ from what is already
// stored, because the test expects every single edit to change the block; a row that repeats the
// current value fails. Pages need not be listed in numeric order.
const Edit kEdits[] = {
    // Ethernet.
    {0, Apply, true},
    {0, Eth::Address, QStringLiteral("192.168.10.20")},
    {0, Eth::Netmask, QStringLiteral("255.255.255.0")},
    {0, Eth::Gateway, QStringLiteral("192.168.10.1")},
    {0, Eth::Dns1, QStringLiteral("8.8.4.4")},
    {0, Eth::Dns2, QStringLiteral("114.114.114.114")},
    {0, Eth::AllNet, 1},
    {0, Eth::Dhcp, 1},
    {0, Eth::Mtu, QStringLiteral("1500")},
    // Cloud platform.
    {1, Apply, true},
    {1, CNetworkCloundDlg::Enable, 1},
    // FTP: every cell of the four accounts.
    {2, Apply, true},
    {2, F::Server + 0, QStringLiteral("ftp.alarm.example")}, {2, F::Port + 0, QStringLiteral("21")},
    {2, F::Account + 0, QStringLiteral("alarm")},            {2, F::Password + 0, QStringLiteral("p0")},
    {2, F::Path + 0, QStringLiteral("/告警")},
    {2, F::Server + 1, QStringLiteral("10.0.0.2")},          {2, F::Port + 1, QStringLiteral("2121")},
    {2, F::Account + 1, QStringLiteral("log")},              {2, F::Password + 1, QStringLiteral("p1")},
    {2, F::Path + 1, QStringLiteral("/log")},
    {2, F::Server + 2, QStringLiteral("10.0.0.3")},          {2, F::Port + 2, QStringLiteral("990")},
    {2, F::Account + 2, QStringLiteral("cfg")},              {2, F::Password + 2, QStringLiteral("p2")},
    {2, F::Path + 2, QStringLiteral("/cfg")},
    {2, F::Server + 3, QStringLiteral("10.0.0.4")},          {2, F::Port + 3, QStringLiteral("65535")},
    {2, F::Account + 3, QStringLiteral("upg")},              {2, F::Password + 3, QStringLiteral("p3")},
    {2, F::Path + 3, QStringLiteral("/upgrade")},
    // SMTP (password and confirmation alike, so "保存" writes).
    {3, Apply, true},
    {3, S::Server, QStringLiteral("smtp.example")},
    {3, S::Port, QStringLiteral("465")},
    {3, S::Ssl, 1},
    {3, S::Account, QStringLiteral("cam@example")},
    {3, S::Password, QStringLiteral("邮件pw")},
    {3, S::Confirm, QStringLiteral("邮件pw")},
    {3, S::From, QStringLiteral("Camera 7")},
    {3, S::To + 0, QStringLiteral("a@example")}, {3, S::Cc + 0, QStringLiteral("b@example")},
    {3, S::Subject + 0, QStringLiteral("告警")},
    {3, S::To + 1, QStringLiteral("c@example")}, {3, S::Cc + 1, QStringLiteral("d@example")},
    {3, S::Subject + 1, QStringLiteral("log")},
    {3, S::To + 2, QStringLiteral("e@example")}, {3, S::Cc + 2, QStringLiteral("f@example")},
    {3, S::Subject + 2, QStringLiteral("config")},
    // Streaming.
    {4, Apply, true},
    {4, Str::Auth, 1},
    {4, Str::VideoPort, QStringLiteral("1554")},
    {4, Str::Protocol, 1},
    {4, Str::PtzPort, QStringLiteral("1801")},
    {4, Str::WebPort, QStringLiteral("8080")},
    {4, Str::PacketSize, QStringLiteral("1400")},
    // Platform access.
    {5, Apply, true},
    {5, Plat::Enable, 1},
    {5, Plat::Server, QStringLiteral("access.example")},
    {5, Plat::Port, QStringLiteral("7000")},
    {5, Plat::Account, QStringLiteral("dev")},
    {5, Plat::Password, QStringLiteral("pw5")},
    // PPTP (enabled first, so the other controls can be used).
    {6, Apply, true},
    {6, Pptp::Enable, 1},
    {6, Pptp::Server, QStringLiteral("vpn.example")},
    {6, Pptp::Account, QStringLiteral("vpnuser")},
    {6, Pptp::Password, QStringLiteral("vpnpw")},
    {6, Pptp::Mtu, QStringLiteral("1400")},
    {6, Pptp::Encryption, 1},
    // GB28181.
    {7, Apply, true},
    {7, G::Enable, 1},
    {7, G::LocalPort, QStringLiteral("5060")},
    {7, G::ServerId, QStringLiteral("34020000002000000001")},
    {7, G::Domain, QStringLiteral("3402000000")},
    {7, G::ServerAddress, QStringLiteral("10.1.2.3")},
    {7, G::ServerPort, QStringLiteral("15060")},
    {7, G::UserName, QStringLiteral("34020000001320000001")},
    {7, G::AuthId, QStringLiteral("34020000001320000002")},
    {7, G::Password, QStringLiteral("sip")},
    {7, G::Confirm, QStringLiteral("sip2")},
    {7, G::Expires, QStringLiteral("3600s")},
    {7, G::KeepAlive, QStringLiteral("60")},
    {7, G::KeepAliveCount, QStringLiteral("3")},
    {7, G::Stream, 1},
    {7, G::AlarmId, QStringLiteral("34020000001340000001")},
    // Motion detection.
    {15, Apply, true},
    {15, M::Enable, 1},
    {15, M::Sensitivity, QStringLiteral("55")},
    {15, M::Threshold, QStringLiteral("66")},
    {15, M::Grid, 1},
    {15, M::Block, QPoint(93, 82)},  // cell 5 of 4X4
    {15, M::Night, 1},
    {15, M::NightStart, QTime(19, 30, 5)},
    {15, M::NightEnd, QTime(6, 15, 1)},
    {15, M::NightSensitivity, QStringLiteral("44")},
    {15, M::NightThreshold, QStringLiteral("33")},
    {15, M::ScheduleBox + 0, true},
    {15, M::ScheduleBox + 2, true},
    {15, M::ScheduleBox + 5, true},
    {15, M::ScheduleStart + 0, QTime(1, 0, 1)},  {15, M::ScheduleEnd + 0, QTime(2, 0, 2)},
    {15, M::ScheduleStart + 1, QTime(3, 0, 3)},  {15, M::ScheduleEnd + 1, QTime(4, 0, 4)},
    {15, M::ScheduleStart + 2, QTime(5, 0, 5)},  {15, M::ScheduleEnd + 2, QTime(6, 0, 6)},
    {15, M::ScheduleStart + 3, QTime(7, 0, 7)},  {15, M::ScheduleEnd + 3, QTime(8, 0, 8)},
    {15, M::ScheduleStart + 4, QTime(9, 0, 9)},  {15, M::ScheduleEnd + 4, QTime(10, 0, 10)},
    {15, M::ScheduleStart + 5, QTime(11, 0, 11)}, {15, M::ScheduleEnd + 5, QTime(12, 0, 12)},
    {15, M::ScheduleStart + 6, QTime(13, 0, 13)}, {15, M::ScheduleEnd + 6, QTime(14, 0, 14)},
    {15, M::ScheduleStart + 7, QTime(15, 0, 15)}, {15, M::ScheduleEnd + 7, QTime(23, 59, 59)},
    // Account.
    {16, Apply, true},
    {16, CSystemAccountDlg::Password, QStringLiteral("s3cret密码")},
    {16, CSystemAccountDlg::Confirm, QStringLiteral("s3cret密码")},
    // Clock (manual mode first, so the time row shows).
    {17, Apply, true},
    {17, C::Mode, 1},
    {17, C::Zone, 3},
    {17, C::DeviceTime, QDateTime(QDate(2026, 5, 17), QTime(8, 9, 10))},
    {17, C::SetTime, true},
    {17, C::NtpServer, QStringLiteral("pool.ntp.example")},
    {17, C::NtpPort, QStringLiteral("123")},
    {17, C::Refresh, QStringLiteral("3600")},
    {17, C::Dst, 1},
    {17, C::StartMonth, 2},
    {17, C::StartWeek, 4},
    {17, C::StartWeekday, 6},
    {17, C::StartTime, QTime(2, 0, 1)},
    {17, C::EndMonth, 9},
    {17, C::EndWeek, 1},
    {17, C::EndWeekday, 3},
    {17, C::EndTime, QTime(3, 30, 2)},
    {17, C::Delta, 2},
    // Maintenance.
    {18, Apply, true},
    {18, CSystemMaintainDlg::Enable, 1},
    {18, CSystemMaintainDlg::Day, 2},
    {18, CSystemMaintainDlg::Time, QTime(3, 4, 5)},
    // Device language.
    {19, Apply, true},
    {19, CSystemLanguageDlg::Language, 2},
    // Audio/light board.
    {20, Apply, true},
    {20, H::AudioInOn, true},
    {20, H::AudioIn, 1},
    {20, H::LightSwitchOn, true},
    {20, H::LightSwitch, 1},
    {20, H::LightModeOn, true},
    {20, H::LightMode, 4},
    {20, H::LightValOn, true},
    {20, H::LightVal, QStringLiteral("80")},
    // Video capture: the work modes that open the dependent rows first, then every row.
    {8, Apply, true},
    {8, V::Mode, 2},
    {8, V::Luma, QStringLiteral("35")},
    {8, V::Delay, 7},
    {8, V::Mode, 5},
    {8, V::SoftLuma, 2},
    {8, V::SoftSensitivity, 1},
    {8, V::KeepColor, 1},
    {8, V::Sensitivity, QStringLiteral("60")},
    {8, V::NightStart, QTime(19, 1, 2)},
    {8, V::NightEnd, QTime(6, 3, 4)},
    {8, V::Brightness, QStringLiteral("101")},
    {8, V::Saturation, QStringLiteral("102")},
    {8, V::Sharpness, QStringLiteral("103")},
    {8, V::Contrast, QStringLiteral("104")},
    {8, V::BackLight, QStringLiteral("105")},
    {8, V::TvSystem, 1},
    {8, V::DayNight, 1},
    {8, V::WhiteBalance, 6},
    {8, V::Switch2A, 1},
    {8, V::Binning, 1},
    {8, V::Corridor, 1},
    {8, V::HFlip, 1},
    {8, V::VFlip, 1},
    {8, V::Overexposure, 1},
    {8, V::AeStep, QStringLiteral("40")},
    {8, V::AeTolerance, QStringLiteral("45")},
    {8, V::ExposureMode, 1},
    {8, V::Shutter, 9},
    {8, V::LongestExposure, true},
    {8, V::DayGain, 70},
    {8, V::NightGain, 80},
    {8, V::Ldc, 1},
    {8, V::LdcX, 11},
    {8, V::LdcY, 22},
    {8, V::LdcRatio, 33},
    {8, V::Starlight, 1},
    {8, V::Style, 2},
    {8, V::Denoise, 2},
    {8, V::DenoiseDay, 9},
    {8, V::DenoiseNight, 3},
    {8, V::Wdr, 2},
    {8, V::WdrStrength, 66},
    {8, V::WdrStart, QTime(1, 2, 3)},
    {8, V::WdrEnd, QTime(4, 5, 6)},
    {8, V::Defog, 1},
    {8, V::DefogStrength, 200},
    // Time and title ("启用" first: it enables the rest).
    {9, Apply, true},
    {9, T::Enable, 1},
    {9, T::Extra, 3},
    {9, T::TimePosition, 2},
    {9, T::TimeFormat, 5},
    {9, T::Weekday, false},
    {9, T::TitlePosition, 4},
    {9, T::Title, QStringLiteral("前门^Gate 1")},
    // Video encoding.
    {10, Apply, true},
    {10, E::MainFormat, 2},
    {10, E::SubFormat, 1},
    {10, E::MainResolution, 6},
    {10, E::SubResolution, 4},
    {10, E::MainRate, 2},
    {10, E::SubRate, 1},
    {10, E::MainInterval, QStringLiteral("25")},
    {10, E::SubInterval, QStringLiteral("30")},
    {10, E::MainBitRate, QStringLiteral("6000")},
    {10, E::SubBitRate, QStringLiteral("800")},
    {10, E::MainFrameRate, 29},
    {10, E::SubFrameRate, 14},
    {10, E::Profile, 1},
    {10, E::Wdr, 2},
    {10, E::WdrStart, QTime(20, 0, 1)},
    {10, E::WdrEnd, QTime(5, 0, 2)},
    {10, E::Private, 0},
    // Audio encoding (its rate lists hold one entry each: nothing to choose).
    {11, Apply, true},
    {11, CMediaAudioCodeDlg::Enable, 1},
    {11, CMediaAudioCodeDlg::Type, 1},
    // Snapshot.
    {12, Apply, true},
    {12, CMediaScreenShotDlg::Enable, 1},
    {12, CMediaScreenShotDlg::Source, 1},
    {12, CMediaScreenShotDlg::Quality, QStringLiteral("85")},
    {12, CMediaScreenShotDlg::Speed, QStringLiteral("2")},
    // Volume.
    {13, Apply, true},
    {13, CMediaAudioCapture::CaptureOn, true},
    {13, CMediaAudioCapture::CaptureVolume, QStringLiteral("70")},
    {13, CMediaAudioCapture::PlayOn, true},
    {13, CMediaAudioCapture::PlayVolume, QStringLiteral("60")},
    // Privacy mask.
    {14, Apply, true},
    {14, P::FieldOf(0, 0), QStringLiteral("1")},  {14, P::FieldOf(0, 1), QStringLiteral("2")},
    {14, P::FieldOf(0, 2), QStringLiteral("3")},  {14, P::FieldOf(0, 3), QStringLiteral("4")},
    {14, P::FieldOf(1, 0), QStringLiteral("5")},  {14, P::FieldOf(1, 1), QStringLiteral("6")},
    {14, P::FieldOf(1, 2), QStringLiteral("7")},  {14, P::FieldOf(1, 3), QStringLiteral("8")},
    {14, P::FieldOf(2, 0), QStringLiteral("9")},  {14, P::FieldOf(2, 1), QStringLiteral("10")},
    {14, P::FieldOf(2, 2), QStringLiteral("11")}, {14, P::FieldOf(2, 3), QStringLiteral("12")},
    {14, P::FieldOf(3, 0), QStringLiteral("13")}, {14, P::FieldOf(3, 1), QStringLiteral("14")},
    {14, P::FieldOf(3, 2), QStringLiteral("15")}, {14, P::FieldOf(3, 3), QStringLiteral("16")},
};

// Lists each page that has at least one row, once, in ascending order; a page with no rows gets no
// test instance.
std::vector<int> PagesInTable()
{
    // A set collapses the many rows of one page into a single entry and sorts them, e.g. rows for
    // pages 0, 0, 15, 8 give {0, 8, 15}.
    std::set<int> pages;
    for (const Edit& edit : kEdits)
        pages.insert(edit.page);
    return {pages.begin(), pages.end()};
}

// Makes the edit the way a user does it on that kind of control.
void MakeEdit(CConfigPage& page, const Edit& edit)
{
    // The failure message names the id so a mistyped row can be found.
    QWidget* widget = page.controlWidget(edit.control);
    ASSERT_NE(widget, nullptr) << "control " << edit.control;
    const QVariant& value = edit.value;
    // The index must exist in the list, e.g. WhiteBalance 6 needs at least seven entries;
    // setCurrentIndex then emits the change a user's choice emits.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        ASSERT_LT(value.toInt(), combo->count());
        combo->setCurrentIndex(value.toInt());
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // Selecting all and inserting replaces the whole text in one step, as a paste over a
        // selection does, rather than setText.
        line->selectAll();
        line->insert(value.toString());
    } else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(widget); dateTime && value.typeId() == QMetaType::QTime) {
        dateTime->setTime(value.toTime());
    } else if (dateTime) {
        dateTime->setDateTime(value.toDateTime());
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // Sliders take the number directly, without a mouse drag.
        slider->setValue(value.toInt());
    } else if (auto* box = qobject_cast<QAbstractButton*>(widget)) {
        // Clicked only when the state must change, at a point half the button's height in from its
        // top-left corner, near its left end rather than its centre.
        if (box->isChecked() != value.toBool())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    } else if (value.typeId() == QMetaType::QPoint) {
        // Any other widget gets a left click at the row's point, in the widget's own coordinates.
        QTest::mouseClick(widget, Qt::LeftButton, {}, value.toPoint());
    } else {
        // A widget of any other kind with a non-QPoint value has no edit path and fails the test.
        FAIL() << "no way to edit control " << edit.control;
    }
}

// The parameter is the page number, taken from PagesInTable; EditorTest supplies the editor, the
// settings file and its block, and the prompt log.
class PageRoundTrip : public EditorTest, public ::testing::WithParamInterface<int> {};

TEST_P(PageRoundTrip, EveryControlStoresInItsRecordAndTheBlockSurvivesSaveAndReload)
{
    // One instance runs per page in the table, e.g. Page15 for motion detection.
    const int number = GetParam();
    // Offset and size of this page's record inside the block's bytes; edits may only change bytes
    // in [offset, offset + size).
    const RecordSpan span = PageRecordSpan(number);
    openEditor();
    editor->ShowPage(number);
    settle();
    CConfigPage& edited = page(number);
    // Taken after the page is shown and settled, so anything opening the page writes counts as the
    // baseline.
    const std::vector<unsigned char> start = bytesOf(block());

    for (const Edit& edit : kEdits) {
        if (edit.page != number)
            continue;
        // Each failure inside the loop reports the page and control it came from.
        SCOPED_TRACE(testing::Message() << "page " << number << ", control " << edit.control);
        // Taken per edit, so the next check proves this edit, not an earlier one, changed the
        // block.
        const std::vector<unsigned char> before = bytesOf(block());
        MakeEdit(edited, edit);
        settle();
        const std::vector<unsigned char> after = bytesOf(block());
        // A control that stores only on save or focus loss fails here.
        EXPECT_NE(before, after) << "the edit was not stored at once";
        // The block has a fixed size, so start and after have the same length.
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Compared with start, not before, so a stray write by any earlier edit is also
            // caught; e.g. with offset 100 and size 40, only bytes 100 to 139 may differ.
            if (i < span.offset || i >= span.offset + span.size) {
                ASSERT_EQ(after[i], start[i]) << "byte " << i << " lies outside the page's record";
            }
        }
    }
    // Saving is done through a real click on the page's save button.
    QTest::mouseClick(edited.saveButton(), Qt::LeftButton);
    // Exactly one prompt: a save that reports nothing or reports twice fails.
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Bytes and shown values are captured here as the reference for the restart.
    const std::vector<unsigned char> saved = bytesOf(block());
    // ShownValues maps control ids to what the page displays, so the comparison after reload
    // covers the widgets, not only the bytes.
    const QMap<int, QString> shown = ShownValues(edited);

    // "Restart": a new settings file read from disk and a new editor, reloaded.
    editor.reset();
    file = std::make_unique<settings::SettingsFile>(root);
    // Reading from disk must return the block just saved, proving the click wrote the whole block
    // to the file.
    ASSERT_EQ(file->LoadSettings(), settings::kSettingsLoaded);
    EXPECT_EQ(bytesOf(block()), saved);
    openEditor();
    // Filling controls from the block fires their change signals; reloading must still leave every
    // byte as it is.
    editor->ReloadPages();
    EXPECT_EQ(bytesOf(block()), saved) << "reloading wrote into the block";
    // Same displayed values after reload show every stored byte is read back into the same control
    // state.
    EXPECT_EQ(ShownValues(page(number)), shown);

    // A second save with nothing changed must leave the file byte for byte the same.
    const std::vector<unsigned char> onDisk = fileBytes();
    QTest::mouseClick(page(number).saveButton(), Qt::LeftButton);
    EXPECT_EQ(fileBytes(), onDisk);
}

// One instance per page found in the table, named "Page" plus its number so a failure names the
// page.
INSTANTIATE_TEST_SUITE_P(Pages, PageRoundTrip, ::testing::ValuesIn(PagesInTable()),
                         [](const ::testing::TestParamInfo<int>& page) { return "Page" + std::to_string(page.param); });

} // namespace

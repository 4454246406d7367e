// The media pages' own rules against real widgets: which rows the capture and encoding modes
// show and how the columns close up, the "默认参数" buttons, the corridor value, sliders on a
// hidden page, the H.265+ flags and the title as the documents send them, the audio rate
// lists, the snapshot and overlay enabling, the volume page's messages and "清除".
#include "EditorFixture.h"

#include "config/SectionDocuments.h"
#include "config/editor/CMediaAudioCapture.h"
#include "config/editor/CMediaAudioCodeDlg.h"
#include "config/editor/CMediaCaptureDlg.h"
#include "config/editor/CMediaPrivacyCoverDlg.h"
#include "config/editor/CMediaScreenShotDlg.h"
#include "config/editor/CMediaTimetitleDlg.h"
#include "config/editor/CMediaVideoCodeDlg.h"
#include "platform/CodePage.h"
#include "settings/ConfigDefaults.h"

#include <filesystem>
#include <set>
#include <string>

using namespace vx;
using namespace vx::test;
using namespace vx::config::editor;

namespace {

using V = CMediaCaptureDlg;
using E = CMediaVideoCodeDlg;
using A = CMediaAudioCodeDlg;
using S = CMediaScreenShotDlg;
using T = CMediaTimetitleDlg;
using P = CMediaPrivacyCoverDlg;

// Fixture for the media pages: its helpers show a page, read a control's visibility and geometry
// relative to that page, and turn a built section into plain text so tests can search it.
class MediaPagesTest : public EditorTest {
protected:
    // The editor is opened lazily, so a test that edits block() first still has those values
    // loaded. settle() runs after ShowPage and before the page is returned, so the geometry and
    // visibility checks that follow read the page as shown.
    CConfigPage& showPage(int number)
    {
        if (!editor)
            openEditor();
        editor->ShowPage(number);
        settle();
        return page(number);
    }
    // isVisibleTo(&page) is used instead of isVisible(). A control therefore counts as shown when
    // it would be visible with its page, even while the page itself is hidden.
    static bool shown(CConfigPage& page, int id) { return page.controlWidget(id)->isVisibleTo(&page); }
    static QComboBox* list(CConfigPage& page, int id) { return page.control<QComboBox>(id); }
    // Returns y plus height, which is one row past geometry().bottom(). Group checks compare this
    // value against y() + height() and never against bottom().
    static int bottomOf(CConfigPage& page, int id)
    {
        QWidget* widget = page.controlWidget(id);
        return widget->y() + widget->height();
    }
    // Runs a section builder on the current block and joins each resulting document as "code:text"
    // plus a newline. A test can then use find for an attribute, or rfind(prefix, 0) to check that
    // the first document starts with a given code, such as "522:".
    std::string document(config::SectionBuilder build)
    {
        config::SectionDocuments out;
        build(block(), out);
        std::string text;
        for (const config::SectionDocument& doc : out)
            text += std::to_string(doc.code) + ":" + doc.text + "\n";
        return text;
    }
};

// The capture page's left column in top-to-bottom order. ExpectClosedUp measures its step from the
// first two visible entries, and its height check uses the first listed control.
constexpr int kLeftColumn[] = {V::Mode,       V::Luma,       V::Delay,      V::SoftLuma,     V::SoftSensitivity,
                               V::KeepColor,  V::Sensitivity, V::NightStart, V::NightEnd,   V::Brightness,
                               V::Saturation, V::Sharpness,  V::Contrast,   V::BackLight,    V::TvSystem,
                               V::DayNight,   V::WhiteBalance, V::Switch2A, V::Binning,      V::Corridor,
                               V::HFlip,      V::VFlip,      V::Overexposure};
// The rows whose visibility depends on the work-mode list; the work-mode test checks each of them
// and its caption.
constexpr int kWorkModeRows[] = {V::Luma, V::Delay, V::SoftLuma, V::SoftSensitivity};

// The visible rows of a column follow each other one step apart (a missing row would leave a
// gap of a whole step), captions beside their controls.
void ExpectClosedUp(CConfigPage& page, std::span<const int> column)
{
    // Only visible rows record a top. A hidden row that still kept its place would leave a gap of
    // about two steps, which the tolerance below rejects.
    std::vector<int> tops;
    for (int id : column) {
        if (!page.controlWidget(id)->isVisibleTo(&page))
            continue;
        tops.push_back(page.controlWidget(id)->y());
        // A row's caption, if it has one, is found at id + V::kCaptionOf. It must be visible with
        // its row and lie within one control height of the row's top.
        QWidget* caption = page.controlWidget(id + V::kCaptionOf);
        if (caption) {
            EXPECT_TRUE(caption->isVisibleTo(&page)) << id;
            EXPECT_NEAR(caption->y(), tops.back(), page.controlWidget(id)->height()) << id;
        }
    }
    // At least two visible rows are needed to measure a step. ASSERT stops this function here when
    // there are fewer.
    ASSERT_GE(tops.size(), 2u);
    // The step comes from the first two visible rows. It must be at least the first listed
    // control's height, so rows that overlap fail.
    const int step = tops[1] - tops[0];
    EXPECT_GT(step, page.controlWidget(column[0])->height() - 1);
    // Each later gap must equal that step within 3 px. A skipped row would give roughly double the
    // step and fail.
    for (std::size_t i = 1; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i] - tops[i - 1], step, 3) << "row " << i;  // a check box sits 2 px low
}

// For each work mode, each row of kWorkModeRows and its caption are shown exactly when the case
// lists that row, and the left column must close up around the rows that are left.
TEST_F(MediaPagesTest, TheWorkModeShowsItsRowsAndTheLeftColumnClosesUp)
{
    CConfigPage& capture = showPage(V::kPageNumber);
    struct Case {
        int mode;
        std::set<int> rows;
    };
    // Mode 2 shows Luma and Delay, mode 4 only Delay, and mode 5 the two soft rows. Modes 0, 1, 3
    // and 9 show none of the four rows.
    const Case cases[] = {
        {0, {}}, {1, {}}, {2, {V::Luma, V::Delay}}, {3, {}}, {4, {V::Delay}}, {5, {V::SoftLuma, V::SoftSensitivity}},
        {9, {}},  // a mode no entry names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A mode within the list's count is chosen through the combo, which must store it. Mode 9
        // lies past the list, so it can only come from the record: it is written to the block and
        // the pages are reloaded, and the reload must leave it unchanged.
        if (c.mode < list(capture, V::Mode)->count()) {
            list(capture, V::Mode)->setCurrentIndex(c.mode);
        } else {
            block().capture.IrcutMode = c.mode;
            editor->ReloadPages();
        }
        EXPECT_EQ(block().capture.IrcutMode, c.mode);
        for (int row : kWorkModeRows) {
            EXPECT_EQ(shown(capture, row), c.rows.count(row) == 1) << row;
            EXPECT_EQ(shown(capture, row + V::kCaptionOf), c.rows.count(row) == 1) << row;
        }
        // The column must close up again after every mode change, not only for the starting mode.
        ExpectClosedUp(capture, kLeftColumn);
    }
}

// Each advanced-list entry shows exactly its dependent rows. The Advanced group then ends 8 px
// below the lowest visible row of the right column.
TEST_F(MediaPagesTest, AdvancedModesShowTheirRowsAndTheGroupEndsBelowTheLastRow)
{
    CConfigPage& capture = showPage(V::kPageNumber);
    const int rightColumn[] = {V::AeStep,  V::AeTolerance, V::ExposureMode, V::Shutter, V::LongestExposure,
                               V::DayGain, V::NightGain,
                               V::Ldc, V::LdcX, V::LdcY, V::LdcRatio, V::Starlight, V::Style, V::Denoise,
                               V::DenoiseDay, V::DenoiseNight, V::Wdr, V::WdrStrength, V::WdrStart, V::WdrEnd,
                               V::Defog, V::DefogStrength};
    // The rows whose visibility the cases decide. The remaining right-column rows only take part
    // in the bottom and step checks.
    const int dependents[] = {V::Shutter,     V::LongestExposure, V::DayGain,   V::NightGain, V::LdcX,
                              V::LdcY,        V::LdcRatio,        V::DenoiseDay, V::DenoiseNight, V::WdrStrength,
                              V::WdrStart,    V::WdrEnd,          V::DefogStrength};
    struct Case {
        int list;
        int index;
        std::set<int> rows;
    };
    // Each case names a list, an entry index and the dependents that entry must show. An empty set
    // means the entry shows none of them: exposure entry 2, denoise entry 1 and defog entry 2.
    const Case cases[] = {
        {V::ExposureMode, 1, {V::Shutter, V::LongestExposure, V::DayGain, V::NightGain}},
        {V::ExposureMode, 2, {}},
        {V::Ldc, 1, {V::LdcX, V::LdcY, V::LdcRatio}},
        {V::Denoise, 2, {V::DenoiseDay, V::DenoiseNight}},
        {V::Denoise, 1, {}},
        {V::Wdr, 1, {V::WdrStrength}},
        {V::Wdr, 2, {V::WdrStrength, V::WdrStart, V::WdrEnd}},
        {V::Defog, 1, {V::DefogStrength}},
        {V::Defog, 2, {}},
    };
    // Nothing opens a row before the first reload; the last row then is "透雾模式".
    for (int id : dependents)
        EXPECT_FALSE(shown(capture, id)) << id;
    // Taken with every dependent hidden; after all the cases have reset their lists to entry 0,
    // the group must end at this same row again.
    const int closedBottom = capture.controlWidget(V::Advanced)->geometry().bottom();
    // Before any reload the group ends 8 px below "透雾模式", the same margin used after each case.
    EXPECT_EQ(capture.controlWidget(V::Advanced)->y() + capture.controlWidget(V::Advanced)->height(),
              bottomOf(capture, V::Defog) + 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " entry " << c.index);
        // Choosing an entry takes effect at once; no reload or settle happens between the choice
        // and the checks.
        list(capture, c.list)->setCurrentIndex(c.index);
        int lastBottom = 0;
        for (int id : dependents) {
            EXPECT_EQ(shown(capture, id), c.rows.count(id) == 1) << id;
            // When a shown row has a companion box at id + V::kBoxOf, that box must be shown as
            // well.
            if (shown(capture, id) && capture.controlWidget(id + V::kBoxOf)) {
                EXPECT_TRUE(shown(capture, id + V::kBoxOf)) << id;
            }
        }
        // lastBottom is the lowest bottom among the visible right-column rows; hidden rows are
        // ignored so that they cannot stretch the group.
        for (int id : rightColumn) {
            if (shown(capture, id))
                lastBottom = std::max(lastBottom, bottomOf(capture, id));
        }
        QWidget* group = capture.controlWidget(V::Advanced);
        EXPECT_EQ(group->y() + group->height(), lastBottom + 8);
        ExpectClosedUp(capture, rightColumn);
        // Each list goes back to entry 0, so the next case starts with every dependent hidden.
        list(capture, c.list)->setCurrentIndex(0);
    }
    EXPECT_EQ(capture.controlWidget(V::Advanced)->geometry().bottom(), closedBottom);
}

TEST_F(MediaPagesTest, CaptureDefaultsStoreTheDefaultValuesAndOpenThePassiveRows)
{
    CConfigPage& capture = showPage(V::kPageNumber);
    // The apply box is ticked first. The expected record sets apply to 1, and the separate check
    // below confirms the defaults button leaves that flag as the user set it.
    clickBox(capture.applyBox());
    // These edits move several fields away from their defaults, so the byte comparison proves the
    // button overwrote each of them.
    list(capture, V::Mode)->setCurrentIndex(5);
    list(capture, V::Corridor)->setCurrentIndex(1);
    list(capture, V::ExposureMode)->setCurrentIndex(1);
    capture.control<QSlider>(V::DayGain)->setValue(99);
    capture.control<QLineEdit>(V::Brightness)->setText(QStringLiteral("7"));

    QTest::mouseClick(capture.control<QPushButton>(V::Defaults), Qt::LeftButton);
    // The expected record is value-initialised, has apply set, and receives the default-button
    // values. memcmp then requires the block to match it byte for byte.
    settings::CaptureSettings expected{};
    expected.apply = 1;
    settings::ApplyDefaultButtonValues(expected);
    EXPECT_EQ(std::memcmp(&block().capture, &expected, sizeof expected), 0);
    EXPECT_EQ(block().capture.apply, 1);
    // The default mode "被动模式" shows Luma and Delay but not SoftLuma. The exposure default also
    // hides DayGain again.
    EXPECT_EQ(list(capture, V::Mode)->currentText(), QStringLiteral("被动模式"));
    EXPECT_TRUE(shown(capture, V::Luma));
    EXPECT_TRUE(shown(capture, V::Delay));
    EXPECT_FALSE(shown(capture, V::SoftLuma));
    EXPECT_FALSE(shown(capture, V::DayGain));
    EXPECT_EQ(capture.control<QLineEdit>(V::Luma)->text(), QStringLiteral("0"));
    EXPECT_EQ(capture.control<QLineEdit>(V::Brightness)->text(), QStringLiteral("128"));
    // The slider and its companion box at DayGain + kBoxOf both show the default, 36.
    EXPECT_EQ(capture.control<QSlider>(V::DayGain)->value(), 36);
    EXPECT_EQ(capture.control<QLineEdit>(V::DayGain + V::kBoxOf)->text(), QStringLiteral("36"));
    EXPECT_EQ(capture.control<QTimeEdit>(V::NightStart)->time(), QTime(18, 0));
    EXPECT_EQ(list(capture, V::TvSystem)->currentText(), QStringLiteral("50HZ"));
    EXPECT_EQ(list(capture, V::Corridor)->currentIndex(), 0);
    // The rows changed by the defaults must still leave the left column closed up.
    ExpectClosedUp(capture, kLeftColumn);
}

TEST_F(MediaPagesTest, CorridorModeStoresTheRotationItself)
{
    CConfigPage& capture = showPage(V::kPageNumber);
    // The corridor list's entries stand for rotations: entry 1 writes 90 into Rotation and entry 0
    // writes 0.
    QComboBox* corridor = list(capture, V::Corridor);
    corridor->setCurrentIndex(1);
    EXPECT_EQ(block().capture.Rotation, 90);
    corridor->setCurrentIndex(0);
    EXPECT_EQ(block().capture.Rotation, 0);

    // On reload, a stored 90 selects the "90" entry and is not rewritten.
    block().capture.Rotation = 90;
    editor->ReloadPages();
    EXPECT_EQ(corridor->currentText(), QStringLiteral("90"));
    EXPECT_EQ(block().capture.Rotation, 90);
    // A rotation no entry names shows none and stays until the user chooses.
    block().capture.Rotation = 45;
    editor->ReloadPages();
    // Index -1 means no entry is selected, and Rotation keeps 45 because only a choice in the list
    // writes it.
    EXPECT_EQ(corridor->currentIndex(), -1);
    EXPECT_EQ(block().capture.Rotation, 45);
}

TEST_F(MediaPagesTest, SlidersStoreEveryChangeEvenOnAHiddenPageAndRowAndShowItBeside)
{
    openEditor();
    // Page 0 is shown instead, so the capture page exists but is hidden during the whole test.
    editor->ShowPage(0);
    settle();
    CConfigPage& capture = page(V::kPageNumber);
    ASSERT_FALSE(capture.isVisible());
    ASSERT_FALSE(shown(capture, V::LdcX));  // "镜头畸形" is "禁用"
    auto* slider = capture.control<QSlider>(V::LdcX);
    // setValue on the hidden slider writes centorX directly. Key presses follow the same path:
    // Right adds one (40 to 41), and End jumps to the maximum, 100, which the companion box also
    // shows.
    slider->setValue(40);
    EXPECT_EQ(block().capture.centorX, 40);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(block().capture.centorX, 41);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(block().capture.centorX, 100);
    EXPECT_EQ(capture.control<QLineEdit>(V::LdcX + V::kBoxOf)->text(), QStringLiteral("100"));
    // The noise-reduction sliders end at 10, defog at 255.
    capture.control<QSlider>(V::DenoiseDay)->setValue(50);
    // 50 lies past the denoise slider's end, so QSlider clamps it to 10, and 10 is what gets
    // stored.
    EXPECT_EQ(block().capture.DenoiseDayStrenth, 10);
    capture.control<QSlider>(V::DefogStrength)->setValue(255);
    EXPECT_EQ(block().capture.DefogValue, 255);

    // A stored value beyond the range shows the nearest end and stays stored.
    block().capture.DaySystemGain = 250;
    editor->ReloadPages();
    // The slider shows its maximum, 100, while DaySystemGain keeps 250. Loading a value into the
    // slider does not write the clamped value back.
    EXPECT_EQ(capture.control<QSlider>(V::DayGain)->value(), 100);
    EXPECT_EQ(block().capture.DaySystemGain, 250);
}

TEST_F(MediaPagesTest, H265PlusSetsOnlyItsStreamsFlagAndIsSentAsH265)
{
    CConfigPage& encode = showPage(E::kPageNumber);
    struct Step {
        int list;
        int index;
        int32_t mainFormat, h265plus, subFormat, h265subplus;
    };
    // Entry 2 of either format list stores format 2 and sets only that stream's H.265+ flag.
    // Entries 0 and 1 clear only that stream's flag. For example, step three moves main to entry
    // 1, giving main 1 with flag 0, while sub stays at 2 with flag 1.
    const Step steps[] = {
        {E::MainFormat, 2, 2, 1, 0, 0},
        {E::SubFormat, 2, 2, 1, 2, 1},
        {E::MainFormat, 1, 1, 0, 2, 1},
        {E::SubFormat, 0, 1, 0, 0, 0},
        {E::SubFormat, 2, 1, 0, 2, 1},
    };
    for (const Step& s : steps) {
        list(encode, s.list)->setCurrentIndex(s.index);
        const settings::EncodeSettings& e = block().encode;
        EXPECT_EQ((std::array{e.mainFormat, e.H265plus, e.subFormat, e.H265subplus}),
                  (std::array{s.mainFormat, s.h265plus, s.subFormat, s.h265subplus}));
    }
    // Stream 2 is stored as format 2 with its plus flag, yet the built document names its format
    // "H265". The two flags travel as separate attributes, here 0 and 1.
    const std::string sent = document(&config::BuildEncodeDocument);
    EXPECT_NE(sent.find("Stream=\"2\" EncodeFormat=\"H265\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("H265plus=\"0\" H265subplus=\"1\""), std::string::npos) << sent;
}

TEST_F(MediaPagesTest, EncodingDefaultsAndTheWdrModeMovePrivateDataIntoPlace)
{
    CConfigPage& encode = showPage(E::kPageNumber);
    // Wdr entry 2 shows both time rows, and "私有数据" must then sit below the end-time row.
    list(encode, E::Wdr)->setCurrentIndex(2);
    EXPECT_TRUE(shown(encode, E::WdrStart));
    EXPECT_TRUE(shown(encode, E::WdrEnd));
    // This row is remembered so the test can later check that Private moves up into exactly this
    // place once the times hide.
    const int startRowY = encode.controlWidget(E::WdrStart)->y();
    EXPECT_GT(encode.controlWidget(E::Private)->y(), encode.controlWidget(E::WdrEnd)->y());
    QWidget* group = encode.controlWidget(E::Advanced);
    // This group ends 12 px below its last row, where the capture page's group uses 8.
    EXPECT_EQ(group->y() + group->height(), bottomOf(encode, E::Private) + 12);

    // A format and a bitrate are changed first, so the comparison after the defaults shows the
    // button replaced them.
    list(encode, E::MainFormat)->setCurrentIndex(2);
    encode.control<QLineEdit>(E::SubBitRate)->setText(QStringLiteral("9"));
    QTest::mouseClick(encode.control<QPushButton>(E::Defaults), Qt::LeftButton);
    // Unlike the capture test, no apply flag is set on the expected record before the
    // default-button values are applied.
    settings::EncodeSettings expected{};
    settings::ApplyDefaultButtonValues(expected);
    EXPECT_EQ(std::memcmp(&block().encode, &expected, sizeof expected), 0);
    // The lists show what the camera will receive for the default resolutions.
    EXPECT_EQ(list(encode, E::MainResolution)->currentText(), QStringLiteral("720P"));
    EXPECT_EQ(list(encode, E::SubResolution)->currentText(), QStringLiteral("D1"));
    EXPECT_EQ(list(encode, E::MainFormat)->currentText(), QStringLiteral("H265"));
    EXPECT_EQ(list(encode, E::MainFrameRate)->currentText(), QStringLiteral("25"));
    EXPECT_EQ(list(encode, E::Private)->currentText(), QStringLiteral("启用"));
    EXPECT_EQ(encode.control<QLineEdit>(E::SubBitRate)->text(), QStringLiteral("500"));
    // "禁用": the times hide and "私有数据" takes the start time's place.
    EXPECT_FALSE(shown(encode, E::WdrStart));
    EXPECT_FALSE(shown(encode, E::WdrEndLabel));
    // Private takes the start row's y exactly, and the group shrinks to keep its 12 px margin.
    EXPECT_EQ(encode.controlWidget(E::Private)->y(), startRowY);
    EXPECT_EQ(group->y() + group->height(), bottomOf(encode, E::Private) + 12);
    // The save button must stay below the shrunken group.
    EXPECT_GT(encode.saveButton()->y(), group->y() + group->height());
}

TEST_F(MediaPagesTest, TheRateListsHoldTheEntryOfTheChosenCodec)
{
    CConfigPage& audio = showPage(A::kPageNumber);
    // Renders a list as its item texts joined by commas, then "@" and the current index. For
    // example, "16000@-1" is a single-entry list with nothing selected.
    const auto entries = [&](int id) {
        QStringList texts;
        for (int i = 0; i < list(audio, id)->count(); ++i)
            texts << list(audio, id)->itemText(i);
        return texts.join(',') + "@" + QString::number(list(audio, id)->currentIndex());
    };
    // The three lists stay disabled while the enable list is at entry 0; entry 1 enables all of
    // them.
    for (int id : {A::Type, A::SampleRate, A::BitRate})
        EXPECT_FALSE(audio.controlWidget(id)->isEnabled()) << id;
    list(audio, A::Enable)->setCurrentIndex(1);
    for (int id : {A::Type, A::SampleRate, A::BitRate})
        EXPECT_TRUE(audio.controlWidget(id)->isEnabled()) << id;
    EXPECT_EQ(entries(A::SampleRate), QStringLiteral("8000@0"));
    EXPECT_EQ(entries(A::BitRate), QStringLiteral("64000@0"));

    // A sample-rate choice that the codec's list does not hold. Switching the type rebuilds both
    // rate lists with that codec's single entry and resets the stored choice to 0.
    block().audioEncode.sampleRateChoice = 3;  // as a foreign file may hold
    list(audio, A::Type)->setCurrentIndex(1);
    EXPECT_EQ(entries(A::SampleRate), QStringLiteral("16000@0"));
    EXPECT_EQ(entries(A::BitRate), QStringLiteral("16000@0"));
    EXPECT_EQ(block().audioEncode.sampleRateChoice, 0);
    // Going back to type 0 restores the first codec's entries, each selected at index 0.
    list(audio, A::Type)->setCurrentIndex(0);
    EXPECT_EQ(entries(A::SampleRate), QStringLiteral("8000@0"));
    EXPECT_EQ(entries(A::BitRate), QStringLiteral("64000@0"));

    // Reload fills the lists for the stored codec; a choice outside them shows none and stays.
    block().audioEncode.encodeType = 1;
    block().audioEncode.bitRateChoice = 2;
    editor->ReloadPages();
    EXPECT_EQ(entries(A::SampleRate), QStringLiteral("16000@0"));
    // bitRateChoice 2 has no entry in a one-entry list, so the list shows index -1 while the field
    // keeps 2.
    EXPECT_EQ(entries(A::BitRate), QStringLiteral("16000@-1"));
    EXPECT_EQ(block().audioEncode.bitRateChoice, 2);
    // Encode type 1 is sent as "AAC" in the built document.
    EXPECT_NE(document(&config::BuildAudioEncodeDocument).find("EncodeType=\"AAC\""), std::string::npos);
}

TEST_F(MediaPagesTest, SnapshotNumbersStoreTheirLeadingNumberAndFollowTheEnableList)
{
    CConfigPage& snapshot = showPage(S::kPageNumber);
    // Source, Quality and Speed stay disabled until the enable list is set to entry 1.
    for (int id : {S::Source, S::Quality, S::Speed})
        EXPECT_FALSE(snapshot.controlWidget(id)->isEnabled()) << id;
    list(snapshot, S::Enable)->setCurrentIndex(1);
    for (int id : {S::Source, S::Quality, S::Speed})
        EXPECT_TRUE(snapshot.controlWidget(id)->isEnabled()) << id;
    auto* quality = snapshot.control<QLineEdit>(S::Quality);
    // Keys typed into Quality are stored as the text's leading number: "85" stores 85. Text with
    // no leading number, such as "high", stays in the box but stores 0.
    quality->setFocus();
    QTest::keyClicks(quality, "85");
    EXPECT_EQ(block().jpeg.Quality, 85);
    quality->clear();
    QTest::keyClicks(quality, "high");
    EXPECT_EQ(quality->text(), QStringLiteral("high"));
    EXPECT_EQ(block().jpeg.Quality, 0);
    // Source entry 1 stores Stream 1.
    list(snapshot, S::Source)->setCurrentIndex(1);
    EXPECT_EQ(block().jpeg.Stream, 1);
}

TEST_F(MediaPagesTest, TheOsdListEnablesThePageAndTheTitleIsSentInTheCodePage)
{
    CConfigPage& overlay = showPage(T::kPageNumber);
    // These controls are greyed out while the overlay enable list is at entry 0. Weekday is
    // already ticked even while it is disabled.
    const int dependents[] = {T::Extra, T::TimePosition, T::TimeFormat, T::Weekday, T::TitlePosition, T::Title};
    EXPECT_TRUE(overlay.control<QAbstractButton>(T::Weekday)->isChecked());
    for (int id : dependents)
        EXPECT_FALSE(overlay.controlWidget(id)->isEnabled()) << id;
    list(overlay, T::Enable)->setCurrentIndex(1);
    for (int id : dependents)
        EXPECT_TRUE(overlay.controlWidget(id)->isEnabled()) << id;
    // The apply box is not among the dependents and stays enabled.
    EXPECT_TRUE(overlay.applyBox()->isEnabled());

    overlay.control<QLineEdit>(T::Title)->setText(QStringLiteral("前门^A"));
    // The typed title is stored in the block as code-page bytes rather than as UTF-8. The built
    // overlay document must carry the Title attribute exactly in the expected form.
    EXPECT_EQ(platform::FieldText(block().overlay.Title), "\xc7\xb0\xc3\xc5^A");
    EXPECT_NE(document(&config::BuildOverlayDocument).find("Title=\"c7b0c3c55e41\""), std::string::npos);

    // Returning to entry 0 disables every dependent again.
    list(overlay, T::Enable)->setCurrentIndex(0);
    for (int id : dependents)
        EXPECT_FALSE(overlay.controlWidget(id)->isEnabled()) << id;
}

TEST_F(MediaPagesTest, TheHiddenTransparencyKeepsWhatTheRecordHeld)
{
    // The value is written to the file before the editor opens, so the page loads it from the
    // saved record.
    block().overlay.transparencyValue = -7;
    ASSERT_EQ(file->SaveSettings(), settings::kSettingsSaved);
    CConfigPage& overlay = showPage(T::kPageNumber);
    editor->ReloadPages();
    // The transparency box is hidden but still holds "-7".
    EXPECT_FALSE(shown(overlay, T::Transparency));
    EXPECT_EQ(overlay.control<QLineEdit>(T::Transparency)->text(), QStringLiteral("-7"));
    // After changing Enable and saving, the reread file keeps transparency at -7 beside the new
    // Enable. Saving therefore writes the hidden field back unchanged.
    list(overlay, T::Enable)->setCurrentIndex(1);
    QTest::mouseClick(overlay.saveButton(), Qt::LeftButton);
    settings::SettingsFile reread(root);
    ASSERT_EQ(reread.LoadSettings(), settings::kSettingsLoaded);
    EXPECT_EQ(reread.settings().overlay.transparencyValue, -7);
    EXPECT_EQ(reread.settings().overlay.Enable, 1);
}

TEST_F(MediaPagesTest, TheVolumePageReportsItsSaveWithAnExclamationMark)
{
    CConfigPage& volume = showPage(CMediaAudioCapture::kPageNumber);
    // PlayOn is ticked and a play volume entered before the first save.
    clickBox(volume.control<QAbstractButton>(CMediaAudioCapture::PlayOn));
    volume.control<QLineEdit>(CMediaAudioCapture::PlayVolume)->setText(QStringLiteral("55"));
    QTest::mouseClick(volume.saveButton(), Qt::LeftButton);
    // Each save shows exactly one message. This page's success text ends in "!", unlike the "保存成功"
    // of other pages.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存成功!"));
    // Playback alone: one document, whose capture volume is whatever the capture box holds.
    EXPECT_EQ(document(&config::BuildVolumeDocuments).rfind("522:", 0), 0u);

    // An owner-read-only file makes the next save fail. Permissions are restored right after the
    // click, before any assertion that could end the test early.
    std::filesystem::permissions(file->filePath(), std::filesystem::perms::owner_read);
    QTest::mouseClick(volume.saveButton(), Qt::LeftButton);
    std::filesystem::permissions(file->filePath(), std::filesystem::perms::owner_all);
    EXPECT_EQ(prompts.messages.back(), QStringLiteral("保存失败!"));
    // The failed save still leaves the edited values in the block.
    EXPECT_EQ(block().volume.playVolume, 55);
    EXPECT_EQ(block().volume.playOn, 1);
}

TEST_F(MediaPagesTest, ClearZeroesAllFourAreasEvenWithTheSectionUnticked)
{
    // Each area gets distinct non-zero values from area + 1 to area + 4. For area 3 the fourth
    // value is 3 + 4 = 7, which the box FieldOf(3, 3) must show.
    for (int area = 0; area < P::kAreas; ++area)
        block().mask.areas[area] = {area + 1, area + 2, area + 3, area + 4};
    CConfigPage& mask = showPage(P::kPageNumber);
    editor->ReloadPages();
    // The section is unticked, and Clear must work all the same.
    ASSERT_FALSE(mask.applyBox()->isChecked());
    EXPECT_EQ(mask.control<QLineEdit>(P::FieldOf(3, 3))->text(), QStringLiteral("7"));
    // Clear zeroes PosX, PosY, Width and Height of each area in the block, and every one of the
    // kAreas × kValuesPerArea boxes shows "0".
    QTest::mouseClick(mask.control<QPushButton>(P::Clear), Qt::LeftButton);
    for (int area = 0; area < P::kAreas; ++area) {
        const settings::MaskArea& a = block().mask.areas[area];
        EXPECT_EQ((std::array{a.PosX, a.PosY, a.Width, a.Height}), (std::array{0, 0, 0, 0})) << area;
        for (int value = 0; value < P::kValuesPerArea; ++value)
            EXPECT_EQ(mask.control<QLineEdit>(P::FieldOf(area, value))->text(), QStringLiteral("0"));
    }
    // Clear does not tick the section: apply stays 0.
    EXPECT_EQ(block().mask.apply, 0);
}

// A fresh installation: the media pages show their starting entries, the records hold their
// creation values, and nothing is stored by showing them.
TEST_F(MediaPagesTest, AFreshInstallationShowsTheStartingEntries)
{
    // A byte snapshot of the block taken before the editor opens; showing the pages must leave
    // every byte as it was.
    const std::vector<unsigned char> before = bytesOf(block());
    openEditor();
    struct Shown {
        int page;
        int control;
        const char* text;
    };
    // Each entry gives the text a control shows on a fresh installation. An empty text means the
    // box shows nothing.
    const Shown cases[] = {
        {E::kPageNumber, E::MainFormat, "H264"},     {E::kPageNumber, E::MainResolution, "2880X1620"},
        {E::kPageNumber, E::SubResolution, "D1"},    {E::kPageNumber, E::MainRate, "CBR"},
        {E::kPageNumber, E::MainInterval, ""},       {E::kPageNumber, E::SubBitRate, ""},
        {E::kPageNumber, E::MainFrameRate, "20"},    {E::kPageNumber, E::SubFrameRate, "25"},
        {E::kPageNumber, E::Profile, "禁用"},        {E::kPageNumber, E::Wdr, "禁用"},
        {E::kPageNumber, E::Private, "禁用"},        {T::kPageNumber, T::Enable, "禁用"},
        {T::kPageNumber, T::TimeFormat, "yyyy-mm-dd hh:mm:ss"},
        {T::kPageNumber, T::TimePosition, "不显示"}, {A::kPageNumber, A::Type, "G711"},
        {A::kPageNumber, A::SampleRate, "8000"},     {A::kPageNumber, A::BitRate, "64000"},
        {S::kPageNumber, S::Source, "子码流"},       {S::kPageNumber, S::Quality, ""},
        {V::kPageNumber, V::Mode, "主动模式"},       {V::kPageNumber, V::Corridor, "禁用"},
        {V::kPageNumber, V::Shutter, "自动"},        {V::kPageNumber, V::Defog, "自动"},
    };
    for (const Shown& c : cases) {
        QWidget* widget = page(c.page).controlWidget(c.control);
        // A control is read as a combo's current text if it is a QComboBox, and otherwise as a
        // line edit; every listed control must be one of these two.
        const QString text = qobject_cast<QComboBox*>(widget) ? static_cast<QComboBox*>(widget)->currentText()
                                                              : static_cast<QLineEdit*>(widget)->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << "page " << c.page << " control " << c.control;
    }
    EXPECT_FALSE(shown(page(E::kPageNumber), E::WdrStart));
    EXPECT_EQ(bytesOf(block()), before);
}

} // namespace

/*
 * Builds the audio-encoding page from a fixed control table and binds its four lists to the
 * record's audioEncode fields. The two rate lists follow the chosen codec: choosing a codec calls
 * onTypeChosen, which refills both lists through fillRates and resets both rate choices to 0.
 * applyRules does the same refill, then reloads the stored rate choices. It then enables or
 * disables the codec and rate rows according to Enable. The refill has to come before the reload,
 * because the reload selects an entry that exists only once the list has been filled.
 */
#include "config/editor/CMediaAudioCodeDlg.h"

#include "config/editor/FixedEntries.h"
#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

#include <QComboBox>

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

namespace {

// The second entry pairs with the Enable == 1 tests in the constructor and applyRules.
constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
// encodeType 1 is "AAC", the second entry added in the constructor; 0 or any other value gets the
// G711 rates.
constexpr int32_t kAac = 1;

} // namespace

CMediaAudioCodeDlg::CMediaAudioCodeDlg(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    // The frame reaches 8 units below the bottom of the save button on row 4.
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(4) + kButtonHeight + 8},
        {kApplyBoxId, K::Check, ids::MediaAudioTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {EnableLabel, K::Label, ids::AudioEnable, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 8},
        {Enable, K::Combo, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {TypeLabel, K::Label, ids::AudioType, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 8},
        {Type, K::Combo, 0, nullptr, kFieldX, RowY(1), kFieldWidth, kRowHeight},
        {SampleRateLabel, K::Label, ids::AudioSampleRate, nullptr, kCaptionX, CaptionY(2), kCaptionWidth, 8},
        {SampleRate, K::Combo, 0, nullptr, kFieldX, RowY(2), kFieldWidth, kRowHeight},
        {BitRateLabel, K::Label, ids::AudioBitRate, nullptr, kCaptionX, CaptionY(3), kCaptionWidth, 8},
        {BitRate, K::Combo, 0, nullptr, kFieldX, RowY(3), kFieldWidth, kRowHeight},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(4), kButtonWidth, kButtonHeight},
    };
    build(kTable);
    settings::AudioEncodeSettings& audio = block().audioEncode;
    // The handler reads block() again instead of capturing `audio`, so it sees the value the
    // binding has just stored.
    bindChoice(Enable, &audio.Enable, kSwitch).onChange([this] { enableLists(block().audioEncode.Enable == 1); });
    AddFixedEntries(control<QComboBox>(Type), {"G711", "AAC"});
    // The empty id list leaves the entries that AddFixedEntries put in the list.
    bindChoice(Type, &audio.encodeType, {}).onChange([this] { onTypeChosen(); });
    // The bindings are kept so that applyRules can reload both rate lists after they have been
    // refilled.
    m_sampleRate = &bindChoice(SampleRate, &audio.sampleRateChoice, {});
    m_bitRate = &bindChoice(BitRate, &audio.bitRateChoice, {});
    // Until the first reload: "禁用", "G711" and its rates.
    fillRates(0);
    enableLists(false);
}

// The rates of a codec; a codec no entry names has the G711 rates, as its document does.
void CMediaAudioCodeDlg::fillRates(int encodeType)
{
    // For example, encodeType 1 fills "16000" and "16000"; encodeType 0 or 7 fills "8000" and
    // "64000".
    const bool aac = encodeType == kAac;
    // Clearing and refilling change each list's selection; inside withoutStoring those changes are
    // not written back to the record's rate choices.
    bindings().withoutStoring([&] {
        auto* sampleRate = control<QComboBox>(SampleRate);
        auto* bitRate = control<QComboBox>(BitRate);
        sampleRate->clear();
        bitRate->clear();
        AddFixedEntries(sampleRate, {aac ? "16000" : "8000"});
        AddFixedEntries(bitRate, {aac ? "16000" : "64000"});
    });
}

// Choosing a codec refills both rate lists with its entry and selects it.
void CMediaAudioCodeDlg::onTypeChosen()
{
    settings::AudioEncodeSettings& audio = block().audioEncode;
    fillRates(audio.encodeType);
    // Each refilled list holds one entry, at position 0, so the record is set to match that entry.
    audio.sampleRateChoice = 0;
    audio.bitRateChoice = 0;
}

void CMediaAudioCodeDlg::applyRules()
{
    const settings::AudioEncodeSettings& audio = block().audioEncode;
    fillRates(audio.encodeType);
    // clear() dropped the selections, so the stored rate choices are shown again on the freshly
    // filled lists.
    bindings().withoutStoring([this] {
        m_sampleRate->load();
        m_bitRate->load();
    });
    enableLists(audio.Enable == 1);
}

// "启用" enables the codec and both rate lists.
void CMediaAudioCodeDlg::enableLists(bool enabled)
{
    // Enable and its caption are not in the list, so the user can switch the rows back on.
    static constexpr int kLists[] = {TypeLabel, Type, SampleRateLabel, SampleRate, BitRateLabel, BitRate};
    setControlsEnabled(kLists, enabled);
}

} // namespace vx::config::editor

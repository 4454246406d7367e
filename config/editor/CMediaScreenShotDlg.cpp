/*
 * Builds the snapshot page from a fixed control table and binds its two lists and two number boxes
 * to the record's jpeg fields. The Enable choice calls applyRules on change. applyRules reads the
 * stored value from the record and enables the source, quality and speed rows only when it is 1.
 */
#include "config/editor/CMediaScreenShotDlg.h"

#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

CMediaScreenShotDlg::CMediaScreenShotDlg(PageContext context, QWidget* parent)
    : CConfigPage(kPageNumber, context, parent)
{
    // Quality and Speed are text boxes that are bound as numbers; the frame ends 8 units below the
    // save button on row 4.
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(4) + kButtonHeight + 8},
        {kApplyBoxId, K::Check, ids::MediaSnapshotTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {EnableLabel, K::Label, ids::SnapshotEnable, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 8},
        {Enable, K::Combo, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {SourceLabel, K::Label, ids::SnapshotSource, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 8},
        {Source, K::Combo, 0, nullptr, kFieldX, RowY(1), kFieldWidth, kRowHeight},
        {QualityLabel, K::Label, ids::SnapshotQuality, nullptr, kCaptionX, CaptionY(2), kCaptionWidth, 8},
        {Quality, K::Text, 0, nullptr, kFieldX, RowY(2), kFieldWidth, kRowHeight},
        {SpeedLabel, K::Label, ids::SnapshotSpeed, nullptr, kCaptionX, CaptionY(3), kCaptionWidth, 8},
        {Speed, K::Text, 0, nullptr, kFieldX, RowY(3), kFieldWidth, kRowHeight},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(4), kButtonWidth, kButtonHeight},
    };
    build(kTable);
    settings::JpegSettings& jpeg = block().jpeg;
    static constexpr uint32_t kSwitch[] = {ids::EditorDisabled, ids::EditorEnabled};
    // Stream position 0 is the sub stream and 1 is the main stream.
    static constexpr uint32_t kSources[] = {ids::EncodeSub, ids::EncodeMain};
    bindChoice(Enable, &jpeg.Enable, kSwitch).onChange([this] { applyRules(); });
    bindChoice(Source, &jpeg.Stream, kSources);
    bindNumber(Quality, &jpeg.Quality);
    // The "speed" box stores Framerate.
    bindNumber(Speed, &jpeg.Framerate);
    // "禁用" and "子码流" until the first reload; the numbers start empty.
    enableControls(false);
}

void CMediaScreenShotDlg::applyRules() { enableControls(block().jpeg.Enable == 1); }

void CMediaScreenShotDlg::enableControls(bool enabled)
{
    // Enable and its caption stay usable so the rows can be switched back on.
    static constexpr int kDependents[] = {SourceLabel, Source, QualityLabel, Quality, SpeedLabel, Speed};
    setControlsEnabled(kDependents, enabled);
}

} // namespace vx::config::editor

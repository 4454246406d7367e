/*
 * Lays out the volume page: capture and playback rows, each with a check box and a number field,
 * and "保存". The check boxes are bound to the "on" fields that decide whether BuildVolumeDocuments
 * sends that volume's document, so the page can produce zero to two documents. It changes only the
 * outcome texts of a save.
 */
#include "config/editor/CMediaAudioCapture.h"

#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

CMediaAudioCapture::CMediaAudioCapture(PageContext context, QWidget* parent) : CConfigPage(kPageNumber, context, parent)
{
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(2) + kButtonHeight + 8},
        {kApplyBoxId, K::Check, ids::MediaVolumeTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {CaptureOn, K::Check, ids::VolumeCapture, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 10},
        {CaptureVolume, K::Text, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {PlayOn, K::Check, ids::VolumePlay, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 10},
        {PlayVolume, K::Text, 0, nullptr, kFieldX, RowY(1), kFieldWidth, kRowHeight},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(2), kButtonWidth, kButtonHeight},
    };
    build(kTable);
    settings::VolumeSettings& volume = block().volume;
    // Each check box and its number field write into the same VolumeSettings record that the
    // volume documents read.
    bindCheck(CaptureOn, &volume.captureOn);
    bindNumber(CaptureVolume, &volume.captureVolume);
    bindCheck(PlayOn, &volume.playOn);
    bindNumber(PlayVolume, &volume.playVolume);
}

// Media-specific texts replace the base page's save outcome messages.
uint32_t CMediaAudioCapture::savedTextId() const { return ids::MediaSaveSucceeded; }
uint32_t CMediaAudioCapture::saveFailedTextId() const { return ids::MediaSaveFailed; }

} // namespace vx::config::editor

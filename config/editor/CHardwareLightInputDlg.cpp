/*
 * Lays out the audio input and light board page: a frame, an apply box, four caption check boxes,
 * each paired with its value control, and "保存". Every check box is bound to its own "on" field,
 * and BuildHardwareDocument sends a value only when that field is set. The three lists are filled
 * from string tables and start on an initial choice that is shown but not stored. The brightness
 * is a plain number field.
 */
#include "config/editor/CHardwareLightInputDlg.h"

#include "resources/StringIds.h"
#include "settings/ConfigSettings.h"

namespace vx::config::editor {

using namespace layout;
using K = PageCtl;

CHardwareLightInputDlg::CHardwareLightInputDlg(PageContext context, QWidget* parent)
    : CConfigPage(kPageNumber, context, parent)
{
    // The frame height covers the four value rows plus the button row below them.
    static constexpr PageControl kTable[] = {
        {Frame, K::Group, 0, nullptr, kFrameX, kFrameY, kFrameWidth, RowY(4) + kButtonHeight + 8},
        {kApplyBoxId, K::Check, ids::HardwareTitle, nullptr, kApplyX, kApplyY, 200, 10},
        {AudioInOn, K::Check, ids::HardwareAudioIn, nullptr, kCaptionX, CaptionY(0), kCaptionWidth, 10},
        {AudioIn, K::Combo, 0, nullptr, kFieldX, RowY(0), kFieldWidth, kRowHeight},
        {LightSwitchOn, K::Check, ids::HardwareLightSwitch, nullptr, kCaptionX, CaptionY(1), kCaptionWidth, 10},
        {LightSwitch, K::Combo, 0, nullptr, kFieldX, RowY(1), kFieldWidth, kRowHeight},
        {LightModeOn, K::Check, ids::HardwareLightMode, nullptr, kCaptionX, CaptionY(2), kCaptionWidth, 10},
        {LightMode, K::Combo, 0, nullptr, kFieldX, RowY(2), kFieldWidth, kRowHeight},
        {LightValOn, K::Check, ids::HardwareLightValue, nullptr, kCaptionX, CaptionY(3), kCaptionWidth, 10},
        {LightVal, K::Text, 0, nullptr, kFieldX, RowY(3), kFieldWidth, kRowHeight},
        {kSaveButtonId, K::Button, ids::Save, nullptr, kFieldX, RowY(4), kButtonWidth, kButtonHeight},
    };
    // The controls must exist before the binding helpers below look them up by id.
    build(kTable);
    settings::HardwareSettings& hardware = block().hardware;
    static constexpr uint32_t kAudioIn[] = {ids::HardwareMic, ids::HardwareLineIn};
    static constexpr uint32_t kLevels[] = {ids::HardwareLowLevel, ids::HardwareHighLevel};
    static constexpr uint32_t kBoards[] = {ids::LightBoard0, ids::LightBoard1, ids::LightBoard2,
                                           ids::LightBoard3, ids::LightBoard4, ids::LightBoard5};
    bindCheck(AudioInOn, &hardware.audioInModeOn);
    // The list index is stored as the value, so Mic is 0 and Line-in is 1.
    bindChoice(AudioIn, &hardware.AudioInMode, kAudioIn);
    bindCheck(LightSwitchOn, &hardware.lightSwitchOn);
    bindChoice(LightSwitch, &hardware.LightSwitch, kLevels);
    bindCheck(LightModeOn, &hardware.lightModeOn);
    // The six board entries map to LightMode values 0 to 5.
    bindChoice(LightMode, &hardware.LightMode, kBoards);
    bindCheck(LightValOn, &hardware.lightValOn);
    bindNumber(LightVal, &hardware.LightVal);
    // Shown, not stored; the brightness box starts empty.
    showInitialChoice(AudioIn, 0);
    showInitialChoice(LightSwitch, 0);
    showInitialChoice(LightMode, kInitialLightMode);
}

} // namespace vx::config::editor

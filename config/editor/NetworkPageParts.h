#pragma once
// What the eight network pages share: the "禁用"/"启用" list, the dotted-address box, and the
// lines of their control tables (caption left, control right, on a grid wide enough for the
// port captions with their ranges).

#include "config/editor/CConfigPage.h"
#include "config/editor/PageControls.h"
#include "resources/StringIds.h"

#include <QLineEdit>

#include <cstdint>

namespace vx::config::editor::network {

// Every "禁用"/"启用" list: index 0 disabled, index 1 enabled.
inline constexpr uint32_t kSwitchEntries[] = {ids::EditorDisabled, ids::EditorEnabled};

// A text box for a dotted IPv4 address: it takes up to four dot-separated numbers of 0-255
// and refuses anything else typed or pasted. Its text is stored as typed.
QLineEdit* CreateAddressBox();

inline constexpr int kCaptionWidth = 150;
inline constexpr int kFieldX = 168;
inline constexpr int kFieldWidth = 160;

// The group frame down to "保存" on row `saveRow` (row pitch of layout::RowY).
constexpr PageControl Frame(int id, int saveRow)
{
    return {id, PageCtl::Group, 0, nullptr, layout::kFrameX, layout::kFrameY, layout::kFrameWidth,
            layout::RowY(saveRow) + layout::kButtonHeight + 8};
}
constexpr PageControl ApplyBox(uint32_t title)
{
    return {CConfigPage::kApplyBoxId, PageCtl::Check, title, nullptr, layout::kApplyX, layout::kApplyY, 240, 10};
}
// A caption for the row whose control sits at `y`.
constexpr PageControl Caption(int id, uint32_t caption, int y)
{
    return {id, PageCtl::Label, caption, nullptr, layout::kCaptionX, y + 2, kCaptionWidth, 8};
}
constexpr PageControl Field(int id, PageCtl kind, int y)
{
    return {id, kind, 0, nullptr, kFieldX, y, kFieldWidth, layout::kRowHeight};
}
constexpr PageControl SaveButton(int y)
{
    return {CConfigPage::kSaveButtonId, PageCtl::Button, ids::Save, nullptr, kFieldX, y, layout::kButtonWidth, layout::kButtonHeight};
}

} // namespace vx::config::editor::network

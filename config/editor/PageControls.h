#pragma once
// A page's control table: every control of a page with its kind, caption and place in dialog
// units, one line each. CreatePageControls turns a table into widgets through the tool's
// dialog-template helper, adding the kinds the helper does not know (time pickers, sliders,
// password and digit boxes, controls a page builds itself).

#include <QWidget>

#include <cstdint>
#include <span>
#include <unordered_map>

namespace vx::res {
class DialogUnits;
}

namespace vx::config::editor {

enum class PageCtl {
    Group,     // group frame
    Label,     // caption
    Check,     // check box
    Button,    // push button
    Combo,     // drop-down list
    Text,      // text box
    Password,  // text box that hides what is typed
    Digits,    // text box that takes digit keys only
    ReadOnly,  // box beside a slider
    Time,      // time picker "HH:mm:ss"
    DateTime,  // date and time picker "yyyy-MM-dd HH:mm:ss"
    Slider,    // horizontal slider
    Custom,    // a widget the page creates itself (passed in `custom`)
};

struct PageControl {
    int id;
    PageCtl kind;
    uint32_t captionId;        // string table identifier, 0 for `text`
    const char* text;          // fixed text (entries that need no translation), or nullptr
    int x, y, width, height;   // dialog units
    bool hidden = false;
};

// Every control a page shows is created as a child of `page`; the map holds them by id.
std::unordered_map<int, QWidget*> CreatePageControls(QWidget* page, std::span<const PageControl> table,
                                                     const res::DialogUnits& units,
                                                     const std::unordered_map<int, QWidget*>& custom = {});

} // namespace vx::config::editor

namespace vx::config::editor::layout {

// The common grid of the pages' tables (dialog units): one group frame, the apply check box
// at its top, rows of caption and control below it, "保存" under the last row.
inline constexpr int kFrameX = 4;
inline constexpr int kFrameY = 2;
inline constexpr int kFrameWidth = 412;
inline constexpr int kApplyX = 12;
inline constexpr int kApplyY = 14;
inline constexpr int kCaptionX = 14;
inline constexpr int kCaptionWidth = 112;
inline constexpr int kFieldX = 130;
inline constexpr int kFieldWidth = 120;
inline constexpr int kRowHeight = 12;
inline constexpr int kRowStep = 17;
inline constexpr int kFirstRowY = 32;
inline constexpr int kButtonWidth = 50;
inline constexpr int kButtonHeight = 14;

constexpr int RowY(int row) { return kFirstRowY + row * kRowStep; }
// Captions sit a little lower than their controls, so that the texts line up.
constexpr int CaptionY(int row) { return RowY(row) + 2; }

} // namespace vx::config::editor::layout

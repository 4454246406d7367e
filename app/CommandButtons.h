#pragma once
// The one place where the main window's command buttons meet the subsystems that act on them.
// The window hands over a lookup of its buttons; each subsystem's handlers are connected here.

#include <functional>

class QAbstractButton;
class QLineEdit;
class QObject;

namespace vx::config::editor {
class COtherSetDlg;
}
namespace vx::core {
class ToolCore;
}

namespace vx::app {

using ButtonLookup = std::function<QAbstractButton*(int id)>;

void WireCommandButtons(const ButtonLookup& button, core::ToolCore& core, QObject* context);
// The upload row: "浏览" writes the chosen file into `pathEdit`, "开始上传" uploads what it holds.
void WireUploadRow(const ButtonLookup& button, QLineEdit* pathEdit, core::ToolCore& core, QObject* context);

using LineEditLookup = std::function<QLineEdit*(int id)>;
// The firmware upgrade group: the two "浏览" buttons fill the file and folder fields, the two
// upgrade buttons start an upgrade with the field's text.
void WireUpgradeControls(const ButtonLookup& button, const LineEditLookup& field, core::ToolCore& core, QObject* context);

// "配置其他参数" opens the configuration editor.
void WireEditorButton(const ButtonLookup& button, vx::config::editor::COtherSetDlg& editor, QObject* context);

} // namespace vx::app

#pragma once
// Connects the main window's address buttons to address assignment: "设定IP" shows the
// address dialog centred over the window, "执行修改" runs the address change, "开启全网通"
// and "关闭全网通" the all-network switches. The dialog is created here, hidden, as a child
// of the window; a repaint request of the assignment repaints the window.

#include <QAbstractButton>

#include <functional>

class QWidget;

namespace vx::discovery {
class DiscoveryCore;
}
namespace vx::settings {
class SettingsFile;
}

namespace vx::batch {

class AddressAssignment;
class CSettingIPDlg;

// `button` returns the window's button of a control identifier (resources/MainDialogIds.h).
CSettingIPDlg* WireAddressButtons(QWidget& window, AddressAssignment& assignment,
                                  vx::settings::SettingsFile& settingsFile, vx::discovery::DiscoveryCore& discovery,
                                  const std::function<QAbstractButton*(int id)>& button);

} // namespace vx::batch

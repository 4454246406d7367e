/*
 * Creates the address dialog as a hidden child of the window and connects the window's four
 * address buttons to it and to the assignment; the assignment's repaint request repaints the
 * window. The caller receives the dialog but does not own it, since the window parents it.
 */
#include "batch/ui/AddressButtons.h"

#include "batch/AddressAssignment.h"
#include "batch/ui/CSettingIPDlg.h"
#include "discovery/DiscoveryCore.h"
#include "resources/MainDialogIds.h"

#include <QWidget>

namespace vx::batch {

CSettingIPDlg* WireAddressButtons(QWidget& window, AddressAssignment& assignment,
                                  vx::settings::SettingsFile& settingsFile, vx::discovery::DiscoveryCore& discovery,
                                  const std::function<QAbstractButton*(int id)>& button)
{
    // The refresh lambda holds discovery by reference, so discovery must outlive the dialog.
    auto* dialog = new CSettingIPDlg(settingsFile, discovery.adapters(), [&discovery] { discovery.EnumerateAdapters(); },
                                     &window);
    QObject::connect(button(vx::ctl::SetIp), &QAbstractButton::clicked, dialog, &CSettingIPDlg::showCentred);
    // With the assignment as context object, these connections are dropped when the assignment is
    // destroyed.
    QObject::connect(button(vx::ctl::ExecuteSetIp), &QAbstractButton::clicked, &assignment,
                     [&assignment] { assignment.ChangeAddresses(); });
    QObject::connect(button(vx::ctl::AllNetworkOn), &QAbstractButton::clicked, &assignment,
                     [&assignment] { assignment.SetAllNetwork(true); });
    QObject::connect(button(vx::ctl::AllNetworkOff), &QAbstractButton::clicked, &assignment,
                     [&assignment] { assignment.SetAllNetwork(false); });
    QObject::connect(&assignment, &AddressAssignment::repaintRequested, &window, [&window] { window.update(); });
    return dialog;
}

} // namespace vx::batch

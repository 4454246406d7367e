/*
 * Wires every edit/execute button pair of the main window from one table. The edit button opens
 * that pair's dialog modally through an OpenModal instance for the dialog type. The execute button
 * hands the matching setting of the current settings block to the batch engine for the ticked
 * devices.
 */
#include "batch/ui/DeviceSettingButtons.h"

#include "batch/BatchEngine.h"
#include "batch/ui/CCustomVersionDlg.h"
#include "batch/ui/COSDSetDlg.h"
#include "batch/ui/CSpkLightAgingTimeSetDlg.h"
#include "resources/MainDialogIds.h"
#include "settings/SettingsFile.h"

#include <QWidget>

namespace vx::batch {
namespace {

template <typename Dialog>
void OpenModal(QWidget& window, vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts)
{
    // The dialog lives on the stack: exec() blocks until it closes, and the dialog is destroyed on
    // return.
    Dialog dialog(settingsFile, prompts, &window);
    dialog.exec();
}

} // namespace

void WireDeviceSettingButtons(QWidget& window, BatchEngine& batch, vx::settings::SettingsFile& settingsFile,
                              vx::platform::UserPrompts& prompts,
                              const std::function<QAbstractButton*(int id)>& button)
{
    struct Pair {
        int editButton;
        void (*open)(QWidget&, vx::settings::SettingsFile&, vx::platform::UserPrompts&);
        int executeButton;
        DeviceSetting setting;
    };
    const Pair pairs[] = {
        {vx::ctl::SetOsd, &OpenModal<COSDSetDlg>, vx::ctl::ExecuteOsd, DeviceSetting::Overlay},
        {vx::ctl::CustomVersion, &OpenModal<CCustomVersionDlg>, vx::ctl::ExecuteCustomVersion,
         DeviceSetting::ProductName},
        {vx::ctl::SpeakerLightAgeing, &OpenModal<CSpkLightAgingTimeSetDlg>, vx::ctl::ExecuteAgeing,
         DeviceSetting::SpeakerLightAgeing},
    };
    for (const Pair& pair : pairs) {
        // The window is the context object, so both connections end with it. The lambdas hold
        // references, so the window, settings file, prompts and batch engine must outlive the
        // window's connections.
        QObject::connect(button(pair.editButton), &QAbstractButton::clicked, &window,
                         [&window, &settingsFile, &prompts, open = pair.open] { open(window, settingsFile, prompts); });
        QObject::connect(button(pair.executeButton), &QAbstractButton::clicked, &window,
                         [&batch, &settingsFile, setting = pair.setting] {
                             // settings() is read at click time, so a value just saved in the
                             // dialog is the one sent.
                             batch.ApplySettingToTicked(setting, settingsFile.settings());
                         });
    }
}

} // namespace vx::batch

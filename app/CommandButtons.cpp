/*
 * Connects the main window's buttons and fields to the core's subsystems. Each function gets
 * lookups from a control identifier to its widget and looks each control up once while wiring. It
 * then connects the control's click to a lambda that calls the batch engine, the upgrade engine,
 * the video commands or the configuration editor. `context` receives every connection, so Qt drops
 * them when it is destroyed; the lambdas hold references to the core and its engines, which must
 * live at least as long. Field texts and check states are read at click time.
 */
#include "app/CommandButtons.h"

#include "core/ToolCore.h"
#include "batch/FileUpload.h"
#include "batch/ui/DeviceSettingButtons.h"
#include "config/editor/COtherSetDlg.h"
#include "resources/MainDialogIds.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "video/ui/VideoCommands.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

namespace vx::app {

void WireCommandButtons(const ButtonLookup& button, core::ToolCore& core, QObject* context)
{
    // Resolved once here; the four batch lambdas hold this reference, not the core.
    vx::batch::BatchEngine& batch = core.batch();
    QObject::connect(button(ctl::RebootDevices), &QAbstractButton::clicked, context, [&batch] { batch.RebootDevices(); });
    QObject::connect(button(ctl::FullRestore), &QAbstractButton::clicked, context, [&batch] { batch.FullRestore(); });
    QObject::connect(button(ctl::SimpleRestore), &QAbstractButton::clicked, context, [&batch] { batch.SimpleRestore(); });
    QObject::connect(button(ctl::SyncTime), &QAbstractButton::clicked, context, [&batch] { batch.SyncTime(); });
    QObject::connect(button(ctl::ExecuteConfig), &QAbstractButton::clicked, context, [&core] { core.executeConfig(); });
    // Looked up before the window check; the play handler reads whether it is checked on every
    // click.
    QAbstractButton* mainStream = button(ctl::MainStreamPlay);
    auto* window = qobject_cast<QWidget*>(context);
    // A context that is not a widget leaves the play, image test and device-setting buttons
    // unwired, as each of these needs a window.
    if (!window)
        return;
    QObject::connect(button(ctl::PlayTicked), &QAbstractButton::clicked, context, [window, mainStream, &core] {
        vx::video::PlayTickedDevices(*window, core.access(), core.table(), mainStream->isChecked());
    });
    QObject::connect(button(ctl::ImageTest), &QAbstractButton::clicked, context, [window, &core] {
        vx::video::StartImageTest(*window, core.access(), core.discovery(), core.imageTest(),
                                  core.settingsFile().settings().assign);
    });
    // The device-setting buttons are wired by the batch module itself, from the same lookup and
    // the core's prompts.
    vx::batch::WireDeviceSettingButtons(*window, batch, core.settingsFile(), core.access().port().prompts(), button);
}

void WireUpgradeControls(const ButtonLookup& button, const LineEditLookup& field, core::ToolCore& core, QObject* context)
{
    // The prompts are fetched once here; both browse handlers keep this reference.
    vx::platform::UserPrompts& prompts = core.access().port().prompts();
    vx::upgrade::UpgradeEngine& upgrade = core.upgrade();
    QLineEdit* file = field(ctl::UpgradeFile);
    QLineEdit* folder = field(ctl::UpgradeDirectory);
    QObject::connect(button(ctl::BrowseUpgradeFile), &QAbstractButton::clicked, context, [&prompts, file] {
        const QString chosen = prompts.chooseOpenFile(QString(), vx::res::LoadText(ids::FirmwareFileFilter));
        // An empty choice, as from a cancelled dialog, leaves the field's text as it was.
        if (!chosen.isEmpty())
            file->setText(chosen);
    });
    QObject::connect(button(ctl::BrowseUpgradeDirectory), &QAbstractButton::clicked, context, [&prompts, folder] {
        const QString chosen = prompts.chooseFolder(QString());
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    // The upgrade gets the field's text as it stands, unchecked here.
    QObject::connect(button(ctl::UpgradeOneFile), &QAbstractButton::clicked, context,
                     [&upgrade, file] { upgrade.OneKeyUpgrade(file->text()); });
    QObject::connect(button(ctl::UpgradeDirectoryButton), &QAbstractButton::clicked, context,
                     [&upgrade, folder] { upgrade.DirectoryUpgrade(folder->text()); });
}

void WireUploadRow(const ButtonLookup& button, QLineEdit* pathEdit, core::ToolCore& core, QObject* context)
{
    vx::batch::BatchEngine& batch = core.batch();
    // Set before wiring, so a chosen path put in by setText is cut to the same length as a typed
    // one.
    pathEdit->setMaxLength(vx::batch::UploadPathMaxLength);
    QObject::connect(button(ctl::BrowseUploadFile), &QAbstractButton::clicked, context, [&batch, pathEdit] {
        const QString chosen = batch.ChooseUploadFile();
        if (!chosen.isEmpty())
            pathEdit->setText(chosen);
    });
    QObject::connect(button(ctl::StartUpload), &QAbstractButton::clicked, context,
                     [&batch, pathEdit] { batch.StartUpload(pathEdit->text()); });
}

void WireEditorButton(const ButtonLookup& button, vx::config::editor::COtherSetDlg& editor, QObject* context)
{
    QObject::connect(button(ctl::ConfigureOther), &QAbstractButton::clicked, context, [&editor] { editor.OpenEditor(); });
}

} // namespace vx::app

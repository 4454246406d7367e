#include "app/CommandButtons.h"

#include "app/ToolCore.h"
#include "batch/FileUpload.h"
#include "resources/MainDialogIds.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace vx::app {

void WireCommandButtons(const ButtonLookup& button, ToolCore& core, QObject* context)
{
    vx::batch::BatchEngine& batch = core.batch();
    QObject::connect(button(ctl::RebootDevices), &QAbstractButton::clicked, context, [&batch] { batch.RebootDevices(); });
    QObject::connect(button(ctl::FullRestore), &QAbstractButton::clicked, context, [&batch] { batch.FullRestore(); });
    QObject::connect(button(ctl::SimpleRestore), &QAbstractButton::clicked, context, [&batch] { batch.SimpleRestore(); });
    QObject::connect(button(ctl::SyncTime), &QAbstractButton::clicked, context, [&batch] { batch.SyncTime(); });
}

void WireUploadRow(const ButtonLookup& button, QLineEdit* pathEdit, ToolCore& core, QObject* context)
{
    vx::batch::BatchEngine& batch = core.batch();
    pathEdit->setMaxLength(vx::batch::UploadPathMaxLength);
    QObject::connect(button(ctl::BrowseUploadFile), &QAbstractButton::clicked, context, [&batch, pathEdit] {
        const QString chosen = batch.ChooseUploadFile();
        if (!chosen.isEmpty())
            pathEdit->setText(chosen);
    });
    QObject::connect(button(ctl::StartUpload), &QAbstractButton::clicked, context,
                     [&batch, pathEdit] { batch.StartUpload(pathEdit->text()); });
}

} // namespace vx::app

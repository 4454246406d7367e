#include "app/CommandButtons.h"

#include "app/ToolCore.h"
#include "resources/MainDialogIds.h"
#include "video/ui/VideoCommands.h"

#include <QAbstractButton>
#include <QWidget>

namespace vx::app {

void WireCommandButtons(const ButtonLookup& button, ToolCore& core, QObject* context)
{
    vx::batch::BatchEngine& batch = core.batch();
    QObject::connect(button(ctl::RebootDevices), &QAbstractButton::clicked, context, [&batch] { batch.RebootDevices(); });
    QObject::connect(button(ctl::FullRestore), &QAbstractButton::clicked, context, [&batch] { batch.FullRestore(); });
    QObject::connect(button(ctl::SimpleRestore), &QAbstractButton::clicked, context, [&batch] { batch.SimpleRestore(); });
    QObject::connect(button(ctl::SyncTime), &QAbstractButton::clicked, context, [&batch] { batch.SyncTime(); });
    QObject::connect(button(ctl::ExecuteConfig), &QAbstractButton::clicked, context, [&core] { core.executeConfig(); });
    QAbstractButton* mainStream = button(ctl::MainStreamPlay);
    if (auto* window = qobject_cast<QWidget*>(context))
        QObject::connect(button(ctl::PlayTicked), &QAbstractButton::clicked, context, [window, mainStream, &core] {
            vx::video::PlayTickedDevices(*window, core.access(), core.table(), mainStream->isChecked());
        });
}

} // namespace vx::app

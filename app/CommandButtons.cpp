#include "app/CommandButtons.h"

#include "app/ToolCore.h"
#include "resources/MainDialogIds.h"

#include <QAbstractButton>

namespace vx::app {

void WireCommandButtons(const ButtonLookup& button, ToolCore& core, QObject* context)
{
    vx::batch::BatchEngine& batch = core.batch();
    QObject::connect(button(ctl::RebootDevices), &QAbstractButton::clicked, context, [&batch] { batch.RebootDevices(); });
    QObject::connect(button(ctl::FullRestore), &QAbstractButton::clicked, context, [&batch] { batch.FullRestore(); });
    QObject::connect(button(ctl::SimpleRestore), &QAbstractButton::clicked, context, [&batch] { batch.SimpleRestore(); });
    QObject::connect(button(ctl::SyncTime), &QAbstractButton::clicked, context, [&batch] { batch.SyncTime(); });
    QObject::connect(button(ctl::ExecuteConfig), &QAbstractButton::clicked, context, [&core] { core.executeConfig(); });
}

} // namespace vx::app

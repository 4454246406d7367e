/*
 * Formats the upload-progress text of a row and clears a device's earlier upgrade outcome from its
 * record and its version cells.
 */
#include "firmware/upgrade/UpgradeRows.h"

#include "access/RowUpdatePoster.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <algorithm>

namespace vx::upgrade {

QString UploadProgressText(int percent)
{
    return QStringLiteral("%1 %2%").arg(vx::res::LoadText(ids::UploadingFile)).arg(std::min(percent, 100));
}

void ResetUpgradeResult(const DevicePtr& device, const vx::access::RowUpdatePoster& rows)
{
    // A pending result means nothing from an earlier run is shown, so no record text is cleared
    // and no cell update is posted.
    if (device->result.load() == CommandResult::Pending)
        return;
    device->result.store(CommandResult::Pending);
    SetRecordText(*device, device->currentVersion, {});
    SetRecordText(*device, device->newVersion, {});
    rows.postCellText(device, vx::access::CurrentVersionColumn, QString());
    rows.postCellText(device, vx::access::NewVersionColumn, QString());
}

} // namespace vx::upgrade

#pragma once
// What an upgrade shows in a device's row, whichever protocol carries it.

#include "device/DeviceRecord.h"

#include <QString>

namespace vx::access {
class RowUpdatePoster;
}

namespace vx::upgrade {

// The row's text while a file goes to a camera ("上传文件 42%"); above 100 shows as 100.
QString UploadProgressText(int percent);

// A device entering an upgrade: its result pending again and, after an earlier run, its
// version columns emptied.
void ResetUpgradeResult(const DevicePtr& device, const vx::access::RowUpdatePoster& rows);

} // namespace vx::upgrade

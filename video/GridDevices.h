#pragma once
// The devices the grid plays: the ticked rows in list order that have a record, are not an
// NVR and do not show "IP地址冲突", at most 250. The batch collection runs first so that the
// address conflicts among the ticked devices are flagged and shown.
//
// Thread: the UI thread (it reads the rows).

#include "access/DeviceList.h"

#include <vector>

namespace vx::access {
class RowUpdatePoster;
}
namespace vx::discovery {
class DeviceTable;
}

namespace vx::video {

std::vector<DevicePtr> CollectGridDevices(vx::discovery::DeviceTable& table, vx::access::DeviceList& working,
                                          const vx::access::RowUpdatePoster& rows);

} // namespace vx::video

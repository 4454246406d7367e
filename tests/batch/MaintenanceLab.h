#pragma once
// The maintenance commands against the in-process simulator: the lab (support/CoreLab.h) with
// the ticks, camera snapshots and waits their tests share.

#include "batch/BatchEngine.h"
#include "batch/BatchEvents.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "support/CoreLab.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vx::batch {

inline QString Text(uint32_t id) { return vx::res::LoadText(id); }

class MaintenanceLabTest : public vx::test::CoreLab {
protected:
    void tick(const std::string& serial) { core->table().SetTicked(rowOf(serial), true); }
    // Runs the event loop until the command's notification arrived and the summary (if any)
    // was shown.
    bool waitForNotification(int code, int wallMs = 60000)
    {
        return vx::test::RunUntil([&] {
            return std::find(port->notifications.begin(), port->notifications.end(), code) != port->notifications.end();
        }, wallMs);
    }
    const std::vector<QString>& messages() { return port->recordedPrompts.messages; }
};

} // namespace vx::batch

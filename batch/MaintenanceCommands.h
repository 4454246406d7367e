#pragma once
// The four maintenance commands as the command worker runs them: time synchronisation,
// reboot, simple restore (after the button marked the rows) and full restore. Each logs the
// devices in (but the simple restore), sends its requests, waits (bounded) for the answers the
// reply callback writes into the records, shows each row's outcome and returns the counts;
// the engine posts the notification. A stop request (closing) ends a command early, without
// outcomes.
//
// Read-back (DeviceAccess::readBackOn() when the command started): the time synchronisation
// reads each accepted clock back while it waits (ClockReadBack.h) and reports the verdict; the
// reboot and the restores leave each accepted camera pending and hand it to the restart
// verifier (RestartVerifier.h). Without read-back every command runs as it always has.

#include "access/CommandOutcome.h"
#include "device/DeviceRecord.h"

#include <stop_token>
#include <string_view>
#include <vector>

namespace vx::access {
class DeviceAccess;
}

namespace vx::batch {

class BatchWaitLists;
class RestartHandOver;

struct CommandCounts {
    int successes = 0;
    int failures = 0;
};

struct MaintenanceContext {
    vx::access::DeviceAccess& access;
    BatchWaitLists& lists;
    std::stop_token stop;
    // Every device's outcome, beside the texts and counts the window shows.
    vx::access::OutcomeLedger& outcomes;
    // Whether accepted changes are read back.
    bool readBack = false;
    // With read-back, for the commands that restart cameras: where each camera is armed before
    // its request leaves; an accepted camera's outcome is then left pending for the verifier.
    RestartHandOver* restarts = nullptr;
};

// Step names of the maintenance commands' outcomes.
namespace steps {
inline constexpr std::string_view ClockSet = "clock-set";
inline constexpr std::string_view Reboot = "reboot";
inline constexpr std::string_view Restore = "restore";
} // namespace steps

// Nominal waits of the commands.
inline constexpr uint32_t TimeSyncFirstPauseMs = 2000;
inline constexpr uint32_t TimeSyncAnswerWaitMs = 8000;
inline constexpr uint32_t TimeSyncLastPauseMs = 2000;
inline constexpr uint32_t RebootLastPauseMs = 2000;
inline constexpr uint32_t SimpleRestoreAnswerWaitMs = 20000;
inline constexpr uint32_t SimpleRestoreRestartMs = 20000;
inline constexpr uint32_t FullRestoreFirstPauseMs = 10000;
inline constexpr uint32_t FullRestoreSearchSettleMs = 1000;
inline constexpr uint32_t FullRestoreAnswerWaitMs = 300000;
inline constexpr uint32_t FullRestoreSearchPassMs = 1500;
inline constexpr uint32_t FullRestoreLastPauseMs = 1500;
inline constexpr uint32_t AnswerPollMs = 1000;

inline constexpr const char* FactoryAddresses[] = {"192.168.0.123", "192.168.1.123"};

CommandCounts RunTimeSync(const MaintenanceContext& context, const std::vector<DevicePtr>& devices);
CommandCounts RunReboot(const MaintenanceContext& context, const std::vector<DevicePtr>& devices);
// The button already marked the devices without a session (restore result "not logged in").
CommandCounts RunSimpleRestore(const MaintenanceContext& context, const std::vector<DevicePtr>& devices);
// `expectedResults`: the number of rows of the device list when the command started; the
// restore search examines its results once it has found that many.
CommandCounts RunFullRestore(const MaintenanceContext& context, const std::vector<DevicePtr>& devices,
                             int expectedResults);

} // namespace vx::batch

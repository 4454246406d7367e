#pragma once
// The engine of one runner: the console port, the window state and the tool's core, opened as
// the window opens (settings, SDK, first search, adapter choice), its searches, and the steps
// run over chosen cameras with what each camera's row showed before and after. The one-shot
// runner and the station mode both drive it. Lives on the runner's main thread (the Qt event
// loop runs inside its waits).

#include "access/WindowState.h"
#include "core/ToolCore.h"
#include "cli/CliOptions.h"
#include "cli/ConsolePort.h"
#include "cli/ProgressPrinter.h"
#include "discovery/OnvifAccounts.h"
#include "platform/SettingsLocation.h"

#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx::cli {

// Exit statuses of the runner.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitNoCamera = 3;

// One camera's pass through a step or a chain. A requested camera that no search found has no
// device: its outcome is "not-found".
struct Unit {
    DevicePtr device;
    std::string serial, mac, type; // UTF-8
    std::string addressBefore, firmwareBefore, start;
    bool success = true;
    QString status; // the row's final status text (what the window would show)
    std::string end;
    // The record's outcome ("success", "failure", "skipped", "not-found") and its reason.
    std::string outcome = "success";
    std::string reason;
    // "true", "false", or empty where the change was not read back; the failed step.
    std::string verified;
    std::string failedStep;
};

class StationSession final {
public:
    // `location`: the folder of Config.ini and config.dat, and the English module's.
    StationSession(const CliOptions& options, const vx::platform::SettingsLocation& location, std::FILE* out,
                   std::FILE* err);
    ~StationSession();
    StationSession(const StationSession&) = delete;
    StationSession& operator=(const StationSession&) = delete;

    // Settings, SDK, the first search and (--adapter) the adapter's search. 0, or the exit status.
    int open();
    // The per-device ONVIF accounts of --onvif-credentials, before open().
    void setOnvifAccounts(std::shared_ptr<const vx::discovery::OnvifAccounts> accounts)
    {
        m_onvifAccounts = std::move(accounts);
    }
    // A new search on the chosen adapter; false when it was interrupted (a stop was asked).
    bool search();

    vx::core::ToolCore& core() { return *m_core; }
    ConsolePort& port() { return m_port; }
    ProgressPrinter& progress() { return m_progress; }
    vx::discovery::DeviceTable& table() { return m_core->table(); }

    // A unit for the device with what its row holds now.
    static Unit StartUnit(const DevicePtr& device);
    // A unit for a requested camera that no row holds.
    static Unit NotFoundUnit(const std::string& serial, const std::string& address);

    // Ticks exactly the rows of the units still successful; their devices.
    std::vector<DevicePtr> tick(const std::vector<Unit>& units);
    // Runs the step over the units still successful (ticking exactly their rows) and marks each
    // one's outcome from the outcomes the command announced at its end. False when the step was
    // abandoned (a stop was asked and the bound after it passed): the units' outcomes are then
    // unknown.
    bool runStep(const Step& step, std::vector<Unit>& units);
    // Cameras whose address was in conflict when the search found them were not logged in nor
    // read: once a step has moved them to addresses of their own, they are logged in and read as
    // a search reads its cameras, so their units (and record lines) carry their firmware.
    void readLateCameras(std::vector<Unit>& units);
    // Questions of the engine that the runner had no answer for.
    int unknownQuestions() const { return m_port.unknownQuestions(); }

    // Runs the event loop until `done` holds or the run is interrupted past its bound; false in
    // the latter case.
    bool runUntil(const std::function<bool()>& done);

private:
    const CliOptions& m_options;
    std::shared_ptr<const vx::discovery::OnvifAccounts> m_onvifAccounts;
    const std::string m_directory;
    const std::string m_moduleDirectory;
    std::FILE* m_out;
    std::FILE* m_err;
    ProgressPrinter m_progress; // before the port, which prints through it
    ConsolePort m_port;
    vx::access::WindowState m_state;
    std::unique_ptr<vx::core::ToolCore> m_core;
};

// The record line of a finished unit.
struct RecordLine;
RecordLine RecordOf(const Unit& unit, const std::string& command);

// A record line that could not be written ends the run: says so, with the cameras left
// without a line, and gives the exit status (1: cameras were touched).
class ProductionRecord;
int RecordWriteFailed(const ProductionRecord& record, size_t unrecorded, std::FILE* err);

} // namespace vx::cli

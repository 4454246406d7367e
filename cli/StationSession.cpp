#include "cli/StationSession.h"

#include "access/AnsiText.h"
#include "access/BatchLogin.h"
#include "core/IniSettings.h"
#include "cli/CommandSteps.h"
#include "cli/PrintableText.h"
#include "cli/ProductionRecord.h"
#include "cli/StopSignals.h"
#include "platform/Clock.h"
#include "platform/SystemLanguage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <optional>

namespace vx::cli {
namespace {

using vx::res::LoadText;

// How often the waits look at their condition besides the port's signals.
constexpr int PollMs = 50;
// No step of the engine takes this long; a step still running then is given up.
constexpr uint32_t StepBoundMs = 3600000;

std::string Utf8(const std::string& ansi) { return vx::access::FromAnsi(ansi).toStdString(); }

std::string Now() { return QDateTime::currentDateTime().toString(Qt::ISODate).toStdString(); }

} // namespace

StationSession::StationSession(const CliOptions& options, const vx::platform::SettingsLocation& location,
                               std::FILE* out, std::FILE* err)
    : m_options(options)
    , m_directory(location.settingsDirectory)
    , m_moduleDirectory(location.moduleDirectory)
    , m_out(out)
    , m_err(err)
    , m_progress(ProgressFormOf(options.quiet, options.json), err, ::isatty(::fileno(err)) == 1)
    , m_port(options.waitOnTimeout, options.selectAllWhenNone, m_progress)
{
}

StationSession::~StationSession()
{
    if (m_core)
        m_core->stop();
}

bool StationSession::runUntil(const std::function<bool()>& done)
{
    const uint32_t start = vx::platform::GetTickCount();
    bool abandoned = false;
    const auto finished = [&] {
        if (done())
            return true;
        const uint32_t now = vx::platform::GetTickCount();
        abandoned = now - start > StepBoundMs || (StopRequested() && now - StopRequestedTick() > StopBoundMs);
        return abandoned;
    };
    QEventLoop loop;
    QTimer poll;
    const auto check = [&] {
        if (finished())
            loop.quit();
    };
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    // The port's signals end a wait at once (connected after the waiter's own, which they feed).
    QObject::connect(&m_port, &ConsolePort::controlsEnabled, &loop, check);
    QObject::connect(&m_port, &ConsolePort::notified, &loop, check);
    poll.start(PollMs);
    if (!finished())
        loop.exec();
    return !abandoned;
}

int StationSession::open()
{
    const vx::core::StartupResult startup =
        vx::core::ReadStartupSettings(m_directory, vx::platform::GetSystemDefaultLangID(), m_moduleDirectory);
    // The prepared configuration is what apply sends: a config.dat that does not load is
    // refused before the window's start-up rule would replace it by defaults.
    const bool applies = std::any_of(m_options.chain.begin(), m_options.chain.end(),
                                     [](const Step& step) { return step.command == "apply"; });
    if (applies) {
        vx::settings::SettingsFile prepared(m_directory);
        if (const int loaded = prepared.LoadSettings(); loaded != vx::settings::kSettingsLoaded) {
            std::fprintf(m_err, "vexmund-cli: %s does not load (%d); apply needs the prepared configuration\n",
                         PrintableText(prepared.filePath().string()).c_str(), loaded);
            return ExitUsage;
        }
    }
    m_core = std::make_unique<vx::core::ToolCore>(m_port, m_state, m_directory);
    m_core->access().setReadBack(startup.readBack);
    m_port.applyRowUpdate = [this](const vx::access::RowUpdate& u) { m_core->discovery().ApplyRowUpdate(u); };
    m_port.routeNotification = [this](const vx::access::WindowNotification& n) { m_core->handleNotification(n); };
    m_core->settingsFile().LoadAtStartup();
    m_core->discovery().setSearchTimeSeconds(startup.searchTime);
    m_core->discovery().search().setOnvifAccounts(m_onvifAccounts);
    m_core->start();

    bool settled = false;
    QObject::connect(m_core.get(), &vx::core::ToolCore::firstSearchSettled, [&settled] { settled = true; });
    if (!m_core->startFirstSearch()) {
        std::fprintf(m_err, "vexmund-cli: %s\n", PrintableText(LoadText(ids::NoValidAdapter)).c_str());
        return ExitNoCamera;
    }
    if (!runUntil([&] { return settled; }))
        return ExitFailure;
    if (!m_options.adapter.empty()) {
        if (!m_port.chooseAdapter(QString::fromStdString(m_options.adapter))) {
            std::fprintf(m_err, "vexmund-cli: no adapter with the address %s\n",
                         PrintableText(m_options.adapter).c_str());
            return ExitNoCamera;
        }
        if (!search())
            return ExitFailure;
    }
    return ExitSuccess;
}

bool StationSession::search()
{
    bool searched = false;
    const QMetaObject::Connection connection =
        QObject::connect(&m_port, &ConsolePort::controlsEnabled, [&searched] { searched = true; });
    m_core->discovery().StartDeviceSearch();
    const bool finished = runUntil([&] {
        return StopRequested() ||
               (searched && m_state.searchLogin.load() == 0 && m_core->access().versionQueue().size() == 0);
    });
    QObject::disconnect(connection);
    return finished && !StopRequested();
}

Unit StationSession::StartUnit(const DevicePtr& device)
{
    const DeviceRecord& d = *device;
    Unit unit;
    unit.device = device;
    unit.serial = Utf8(RecordText(d, d.serialNumber));
    unit.mac = Utf8(RecordText(d, d.macAddress));
    unit.type = Utf8(RecordText(d, d.deviceType));
    unit.addressBefore = Utf8(RecordText(d, d.ipAddress));
    unit.firmwareBefore = Utf8(RecordText(d, d.currentVersion));
    unit.start = Now();
    return unit;
}

Unit StationSession::NotFoundUnit(const std::string& serial, const std::string& address)
{
    Unit unit;
    unit.serial = serial;
    unit.addressBefore = address;
    unit.start = Now();
    unit.end = unit.start;
    unit.success = false;
    unit.outcome = "not-found";
    unit.reason = "not-found";
    return unit;
}

namespace {

// The record's words for an outcome.
void MarkUnit(Unit& unit, const vx::access::CommandOutcome& outcome)
{
    using vx::access::OutcomeReason;
    using vx::access::OutcomeResult;
    unit.success = outcome.result == OutcomeResult::Succeeded;
    switch (outcome.result) {
    case OutcomeResult::Succeeded:
        unit.outcome = "success";
        break;
    case OutcomeResult::Failed:
        unit.outcome = "failure";
        break;
    case OutcomeResult::Skipped:
        unit.outcome = outcome.reason == OutcomeReason::NotFound ? "not-found" : "skipped";
        break;
    }
    unit.reason = outcome.result == OutcomeResult::Failed ? outcome.step : std::string(ReasonName(outcome.reason));
    unit.failedStep = outcome.result == OutcomeResult::Failed ? outcome.step : std::string();
    switch (outcome.verification) {
    case vx::access::Verification::Verified:
        unit.verified = "true";
        break;
    case vx::access::Verification::Differs:
    case vx::access::Verification::Unanswered:
        unit.verified = "false";
        break;
    case vx::access::Verification::NotRead:
    case vx::access::Verification::Pending: // its wait ran out: nothing was read back
        unit.verified.clear();
        break;
    }
}

bool AnyPending(const std::vector<vx::access::CommandOutcome>& outcomes)
{
    return std::any_of(outcomes.begin(), outcomes.end(),
                       [](const vx::access::CommandOutcome& o) { return o.pending(); });
}

} // namespace

std::vector<DevicePtr> StationSession::tick(const std::vector<Unit>& units)
{
    vx::discovery::DeviceTable& table = m_core->table();
    std::vector<DevicePtr> devices;
    for (const Unit& unit : units)
        if (unit.success && unit.device)
            devices.push_back(unit.device);
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        table.SetTicked(row, device && std::find(devices.begin(), devices.end(), device) != devices.end());
    }
    return devices;
}

bool StationSession::runStep(const Step& step, std::vector<Unit>& units)
{
    vx::discovery::DeviceTable& table = m_core->table();
    if (tick(units).empty())
        return true;

    PrepareStep(step, *m_core);
    const vx::access::CommandKind kind = CommandOf(step);
    std::optional<std::vector<vx::access::CommandOutcome>> outcomes;
    const QMetaObject::Connection ended =
        QObject::connect(&m_port, &ConsolePort::commandEnded, [&](const vx::access::CommandEndedEvent& event) {
            if (event.kind() == kind)
                outcomes = event.outcomes();
        });
    // A camera whose read-back follows its restart gets its final outcome after the end.
    const QMetaObject::Connection verified =
        QObject::connect(&m_port, &ConsolePort::commandVerified, [&](const vx::access::CommandVerifiedEvent& event) {
            if (event.kind() != kind || !outcomes)
                return;
            for (vx::access::CommandOutcome& o : *outcomes)
                if (o.device == event.outcome().device && o.pending())
                    o = event.outcome();
        });
    const size_t messagesBefore = m_port.messages().size();
    StartStep(step, *m_core);
    // A command refused at once has said so already (its end is queued or nothing runs).
    QCoreApplication::sendPostedEvents(&m_port);
    // The rows of a command refused before it began still show what the search left
    // ("登录成功"); what the user was told instead (a failed MP3 conversion, a file that cannot
    // be sent) is the status of every camera the command did not run for.
    const QString refusal = m_port.messages().size() > messagesBefore ? m_port.messages().back() : QString();
    const auto running = [&] {
        return m_state.busy.load() != 0 || (kind == vx::access::CommandKind::ConfigRun && m_core->configRun().running());
    };
    // A command announces its outcomes before it gives the controls back (or, for the
    // configuration run, before it counts as ended), so both are known when it no longer runs.
    bool finished = runUntil([&] { return !running(); });
    // The end may have been seen while handling the event that posted the outcomes.
    QCoreApplication::sendPostedEvents(&m_port);
    // A camera's record line waits for its read-back after a restart (bounded by the verifier).
    if (finished && outcomes && AnyPending(*outcomes))
        finished = runUntil([&] { return !AnyPending(*outcomes); });
    QObject::disconnect(ended);
    QObject::disconnect(verified);
    if (!finished)
        return false;

    const std::string end = Now();
    for (Unit& unit : units) {
        if (!unit.success || !unit.device)
            continue;
        const DeviceRecord& device = *unit.device;
        unit.status = table.GetCellText(table.RowOf(&device), vx::access::StatusColumn);
        unit.end = end;
        const vx::access::CommandOutcome* outcome = nullptr;
        if (outcomes)
            for (const vx::access::CommandOutcome& o : *outcomes)
                if (o.device == unit.device)
                    outcome = &o;
        if (!outcome) {
            // The command did not run for this camera (it was refused before it began).
            unit.success = false;
            unit.outcome = "failure";
            unit.reason = "not-started";
            if (!refusal.isEmpty())
                unit.status = refusal;
            continue;
        }
        MarkUnit(unit, *outcome);
        if (outcome->reason == vx::access::OutcomeReason::Conflict)
            std::fprintf(m_err, "vexmund-cli: %s left out: its address is in conflict\n", PrintableText(unit.serial).c_str());
    }
    readLateCameras(units);
    return true;
}

void StationSession::readLateCameras(std::vector<Unit>& units)
{
    std::vector<DevicePtr> late;
    for (const Unit& unit : units)
        if (unit.success && unit.device && RecordText(*unit.device, unit.device->currentVersion).empty() &&
            unit.device->sessionHandle.load() <= 0 &&
            Utf8(RecordText(*unit.device, unit.device->ipAddress)) != unit.addressBefore &&
            !m_core->table().HasIpConflict(unit.device.get()))
            late.push_back(unit.device);
    if (late.empty())
        return;
    // The reads after a login are the search's own (its version request among them) while the
    // search-login flag is up; EnsureLoggedIn lowers it when every login has settled.
    m_state.searchLogin.store(1);
    std::atomic<bool> loggedIn{false};
    {
        std::jthread logins([&](std::stop_token stop) {
            vx::access::EnsureLoggedIn(m_core->access(), late, stop);
            loggedIn.store(true);
        });
        runUntil([&] { return loggedIn.load() && m_core->access().versionQueue().size() == 0; });
    } // a stop asked meanwhile ends the logins' waits; the thread is joined here
    m_state.searchLogin.store(0);
    for (Unit& unit : units)
        if (unit.device && unit.firmwareBefore.empty())
            unit.firmwareBefore = Utf8(RecordText(*unit.device, unit.device->currentVersion));
}

RecordLine RecordOf(const Unit& unit, const std::string& command)
{
    RecordLine line;
    line.serial = unit.serial;
    line.mac = unit.mac;
    line.type = unit.type;
    line.addressBefore = unit.addressBefore;
    line.firmwareBefore = unit.firmwareBefore;
    line.command = command;
    line.outcome = unit.outcome;
    line.reason = unit.reason;
    line.verified = unit.verified;
    line.failedStep = unit.failedStep;
    line.status = unit.status.toStdString();
    line.start = unit.start;
    line.end = unit.end.empty() ? Now() : unit.end;
    if (const DevicePtr& device = unit.device) {
        const DeviceRecord& d = *device;
        line.addressAfter = Utf8(RecordText(d, d.ipAddress));
        // An upgrade reads the version after the restart into the new-version field.
        line.firmwareAfter = Utf8(RecordText(d, d.newVersion).empty() ? RecordText(d, d.currentVersion)
                                                                        : RecordText(d, d.newVersion));
        line.cloudId = Utf8(RecordText(d, d.cloudId));
    }
    return line;
}

int RecordWriteFailed(const ProductionRecord& record, size_t unrecorded, std::FILE* err)
{
    std::fprintf(err, "vexmund-cli: the record could not be written (%s); the run ends with %zu camera(s) unrecorded\n",
                 PrintableText(record.error()).c_str(), unrecorded);
    return ExitFailure;
}

} // namespace vx::cli

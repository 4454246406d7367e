#include "cli/StationSession.h"

#include "access/AnsiText.h"
#include "app/IniSettings.h"
#include "cli/CommandSteps.h"
#include "cli/PrintableText.h"
#include "cli/ProductionRecord.h"
#include "cli/StopSignals.h"
#include "platform/Clock.h"
#include "platform/SystemLanguage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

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

StationSession::StationSession(const CliOptions& options, const std::string& directory, std::FILE* out,
                               std::FILE* err)
    : m_options(options)
    , m_directory(directory)
    , m_out(out)
    , m_err(err)
    , m_port(options.waitOnTimeout, options.selectAllWhenNone, out)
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
    const vx::app::StartupResult startup =
        vx::app::ReadStartupSettings(m_directory, vx::platform::GetSystemDefaultLangID());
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
    m_core = std::make_unique<vx::app::ToolCore>(m_port, m_state, m_directory);
    m_port.applyRowUpdate = [this](const vx::access::RowUpdate& u) { m_core->discovery().ApplyRowUpdate(u); };
    m_port.routeNotification = [this](const vx::access::WindowNotification& n) { m_core->handleNotification(n); };
    m_core->settingsFile().LoadAtStartup();
    m_core->discovery().setSearchTimeSeconds(startup.searchTime);
    m_core->start();

    bool settled = false;
    QObject::connect(m_core.get(), &vx::app::ToolCore::firstSearchSettled, [&settled] { settled = true; });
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
    return Unit{device,
                Utf8(RecordText(d, d.serialNumber)),
                Utf8(RecordText(d, d.macAddress)),
                Utf8(RecordText(d, d.deviceType)),
                Utf8(RecordText(d, d.ipAddress)),
                Utf8(RecordText(d, d.currentVersion)),
                Now(),
                true,
                {},
                {}};
}

bool StationSession::runStep(const Step& step, std::vector<Unit>& units)
{
    vx::discovery::DeviceTable& table = m_core->table();
    std::vector<DevicePtr> devices;
    for (const Unit& unit : units)
        if (unit.success)
            devices.push_back(unit.device);
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        table.SetTicked(row, device && std::find(devices.begin(), devices.end(), device) != devices.end());
    }
    // The time synchronisation waits for a notification that a run over no camera never sends.
    if (devices.empty() && EndsByNotification(step))
        return true;

    PrepareStep(step, *m_core, devices);
    bool ended = false;
    const bool byNotification = EndsByNotification(step);
    const QMetaObject::Connection controls =
        QObject::connect(&m_port, &ConsolePort::controlsEnabled, [&] { ended = ended || !byNotification; });
    const QMetaObject::Connection notified = QObject::connect(&m_port, &ConsolePort::notified, [&](int code) {
        ended = ended || (byNotification && code == EndNotification(step));
    });
    const size_t messagesBefore = m_port.messages().size();
    const bool started = StartStep(step, *m_core);
    // A handler that refused before its command began (a message, the controls untouched)
    // gives nothing to wait for; the configuration run never takes the controls.
    const bool refused = !started || (!byNotification && step.command != "apply" && m_state.busy.load() == 0);
    if (refused)
        ended = true;
    // The rows of a refused command still show what the search left ("登录成功"); what the
    // user was told instead (a failed MP3 conversion, a file that cannot be sent) is the
    // status of every camera that did not succeed.
    const QString refusal =
        refused && m_port.messages().size() > messagesBefore ? m_port.messages().back() : QString();
    const bool finished = runUntil([&] { return ended; });
    QObject::disconnect(controls);
    QObject::disconnect(notified);
    if (!finished)
        return false;

    const QString conflict = LoadText(ids::IpConflict);
    const std::string end = Now();
    for (Unit& unit : units) {
        if (!unit.success)
            continue;
        const DeviceRecord& device = *unit.device;
        unit.status = table.GetCellText(table.RowOf(&device), vx::access::StatusColumn);
        unit.success = StepSucceeded(step, *m_core, device, unit.status);
        if (!unit.success && !refusal.isEmpty())
            unit.status = refusal;
        unit.end = end;
        if (unit.status == conflict)
            std::fprintf(m_err, "vexmund-cli: %s left out: its address is in conflict\n",
                         PrintableText(unit.serial).c_str());
    }
    return true;
}

RecordLine RecordOf(const Unit& unit, const std::string& command)
{
    const DeviceRecord& d = *unit.device;
    return RecordLine{unit.serial,
                      unit.mac,
                      unit.type,
                      unit.addressBefore,
                      Utf8(RecordText(d, d.ipAddress)),
                      unit.firmwareBefore,
                      // An upgrade reads the version after the restart into the new-version field.
                      Utf8(RecordText(d, d.newVersion).empty() ? RecordText(d, d.currentVersion)
                                                               : RecordText(d, d.newVersion)),
                      Utf8(RecordText(d, d.cloudId)),
                      command,
                      unit.success ? "success" : "failure",
                      unit.status.toStdString(),
                      unit.start,
                      unit.end.empty() ? Now() : unit.end};
}

int RecordWriteFailed(const ProductionRecord& record, size_t unrecorded, std::FILE* err)
{
    std::fprintf(err, "vexmund-cli: the record could not be written (%s); the run ends with %zu camera(s) unrecorded\n",
                 PrintableText(record.error()).c_str(), unrecorded);
    return ExitFailure;
}

} // namespace vx::cli

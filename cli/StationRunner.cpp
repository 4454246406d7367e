#include "cli/StationRunner.h"

#include "access/AnsiText.h"
#include "app/IniSettings.h"
#include "app/ToolCore.h"
#include "batch/BatchEvents.h"
#include "cli/ConsolePort.h"
#include "cli/ProductionRecord.h"
#include "platform/ExecutableDirectory.h"
#include "platform/SystemLanguage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vx::cli {
namespace {

using vx::res::LoadText;

std::string Utf8(const std::string& ansi) { return vx::access::FromAnsi(ansi).toStdString(); }

std::string Now() { return QDateTime::currentDateTime().toString(Qt::ISODate).toStdString(); }

// Holds the folder's lock file for the runner's life: a second runner on the folder refuses.
class FolderLock final {
public:
    explicit FolderLock(const std::string& directory)
        : m_fd(::open((directory + "/.vexmund-cli.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644))
    {
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool take() { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

// Runs the event loop until `done` holds (checked whenever the port reports something, and
// every 50 ms).
void RunUntil(ConsolePort& port, const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(50);
    if (!done())
        loop.exec();
}

bool Selected(const CliOptions& options, const DeviceRecord& device)
{
    if (options.all)
        return true;
    const std::string serial = RecordText(device, device.serialNumber);
    const std::string address = RecordText(device, device.ipAddress);
    return std::find(options.serials.begin(), options.serials.end(), serial) != options.serials.end() ||
           std::find(options.addresses.begin(), options.addresses.end(), address) != options.addresses.end();
}

// The status text that means the command succeeded on a camera; all-network leaves unchanged
// rows alone, so there only its failure text counts.
bool Succeeded(const CliOptions& options, const QString& status)
{
    if (options.command == "reboot")
        return status == LoadText(ids::RebootSucceeded);
    if (options.command == "sync-time")
        return status == LoadText(ids::TimeSyncSucceeded);
    if (options.command == "restore")
        return status == LoadText(ids::RestoreSucceeded);
    if (options.command == "set-ip")
        return status == LoadText(ids::AddressChangeSucceeded);
    return status != LoadText(ids::ChangeFailed) && status != LoadText(ids::IpConflict);
}

void PrintRows(vx::discovery::DeviceTable& table, std::FILE* out)
{
    for (int row = 0; row < table.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < vx::discovery::DeviceTable::ColumnCount; ++column)
            cells << table.GetCellText(row, column);
        std::fprintf(out, "%s\n", cells.join(QLatin1Char('\t')).toLocal8Bit().constData());
    }
}

void StartCommand(const CliOptions& options, vx::app::ToolCore& core)
{
    vx::batch::BatchEngine& batch = core.batch();
    if (options.command == "reboot")
        batch.RebootDevices();
    else if (options.command == "sync-time")
        batch.SyncTime();
    else if (options.command == "restore")
        options.argument == "full" ? batch.FullRestore() : batch.SimpleRestore();
    else if (options.command == "set-ip")
        core.addressAssignment().ChangeAddresses();
    else if (options.command == "all-network")
        core.addressAssignment().SetAllNetwork(options.argument == "on");
}

struct Before {
    DevicePtr device;
    int row;
    std::string address, firmware, start;
};

} // namespace

int RunStation(const CliOptions& options, std::FILE* out, std::FILE* err)
{
    const std::string directory = options.directory.empty() ? vx::platform::ExecutableDirectory() : options.directory;
    FolderLock lock(directory);
    if (!lock.take()) {
        std::fprintf(err, "vexmund-cli: another runner works in %s (or the folder is not writable)\n", directory.c_str());
        return 2;
    }
    // Said before any camera is touched.
    ProductionRecord record;
    std::string error;
    if (!options.record.empty() && !record.open(options.record, error)) {
        std::fprintf(err, "vexmund-cli: cannot write the record: %s\n", error.c_str());
        return 2;
    }

    const vx::app::StartupResult startup = vx::app::ReadStartupSettings(directory, vx::platform::GetSystemDefaultLangID());
    ConsolePort port(options.waitOnTimeout, options.selectAllWhenNone, out);
    vx::access::WindowState state;
    vx::app::ToolCore core(port, state, directory);
    port.applyRowUpdate = [&core](const vx::access::RowUpdate& u) { core.discovery().ApplyRowUpdate(u); };
    port.routeNotification = [&core](const vx::access::WindowNotification& n) { core.handleNotification(n); };
    core.settingsFile().LoadAtStartup();
    core.discovery().setSearchTimeSeconds(startup.searchTime);
    core.start();

    bool settled = false;
    QObject::connect(&core, &vx::app::ToolCore::firstSearchSettled, [&settled] { settled = true; });
    if (!core.startFirstSearch()) {
        std::fprintf(err, "vexmund-cli: %s\n", LoadText(ids::NoValidAdapter).toLocal8Bit().constData());
        return 3;
    }
    RunUntil(port, [&] { return settled; });
    if (!options.adapter.empty()) {
        if (!port.chooseAdapter(QString::fromStdString(options.adapter))) {
            std::fprintf(err, "vexmund-cli: no adapter with the address %s\n", options.adapter.c_str());
            return 3;
        }
        bool searched = false;
        QObject::connect(&port, &ConsolePort::controlsEnabled, [&searched] { searched = true; });
        core.discovery().StartDeviceSearch();
        RunUntil(port, [&] {
            return searched && state.searchLogin.load() == 0 && core.access().versionQueue().size() == 0;
        });
    }
    vx::discovery::DeviceTable& table = core.table();
    if (table.RowCount() == 0) {
        std::fprintf(err, "vexmund-cli: no camera found\n");
        return 3;
    }
    if (options.command == "scan") {
        PrintRows(table, out);
        return 0;
    }

    std::vector<Before> selected;
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        if (!device || !Selected(options, *device))
            continue;
        table.SetTicked(row, true);
        selected.push_back({device, row, RecordText(*device, device->ipAddress),
                            RecordText(*device, device->currentVersion), Now()});
    }
    for (const std::string& serial : options.serials)
        if (std::none_of(selected.begin(), selected.end(),
                         [&](const Before& b) { return RecordText(*b.device, b.device->serialNumber) == serial; }))
            std::fprintf(err, "vexmund-cli: no camera with the serial number %s\n", serial.c_str());

    bool ended = false;
    const bool notifiedEnd = options.command == "sync-time";
    QObject::connect(&port, &ConsolePort::controlsEnabled, [&] { ended = ended || !notifiedEnd; });
    QObject::connect(&port, &ConsolePort::notified, [&](int code) {
        ended = ended || (notifiedEnd && code == vx::batch::MsgTimeSyncFinished);
    });
    StartCommand(options, core);
    RunUntil(port, [&] { return ended; });

    int failures = selected.empty() ? 1 : 0;
    for (const Before& before : selected) {
        const QString status = table.GetCellText(table.RowOf(before.device.get()), vx::access::StatusColumn);
        const bool success = Succeeded(options, status);
        failures += success ? 0 : 1;
        const DeviceRecord& d = *before.device;
        RecordLine line{Utf8(RecordText(d, d.serialNumber)), Utf8(RecordText(d, d.macAddress)),
                        Utf8(RecordText(d, d.deviceType)), Utf8(before.address), Utf8(RecordText(d, d.ipAddress)),
                        Utf8(before.firmware), Utf8(RecordText(d, d.currentVersion)), Utf8(RecordText(d, d.cloudId)),
                        options.command + (options.argument.empty() ? "" : " " + options.argument),
                        success ? "success" : "failure", status.toStdString(), before.start, Now()};
        if (record.isOpen() && !record.append(line))
            std::fprintf(err, "vexmund-cli: the record could not be written\n");
    }
    return failures == 0 ? 0 : 1;
}

} // namespace vx::cli

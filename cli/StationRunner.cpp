#include "cli/StationRunner.h"

#include "cli/CommandSteps.h"
#include "cli/DryRun.h"
#include "cli/LabSimulator.h"
#include "cli/LabelCommands.h"
#include "cli/PrintableText.h"
#include "cli/ProductionRecord.h"
#include "cli/RecordReader.h"
#include "cli/RunSummary.h"
#include "cli/StationSession.h"
#include "cli/StationWatch.h"
#include "cli/StopSignals.h"
#include "discovery/OnvifAccounts.h"
#include "platform/SettingsLocation.h"

#include <QStringList>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vx::cli {
namespace {

// Holds the folder's lock file for the runner's life: a second runner on the folder refuses.
class FolderLock final {
public:
    explicit FolderLock(const std::string& directory)
        : m_fd(::open((std::filesystem::path(directory) / ".vexmund-cli.lock").c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644))
    {
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Whether the lock file could be opened at all (else the folder is not writable).
    bool opened() const { return m_fd >= 0; }
    bool take() { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

// The folder of Config.ini and config.dat must be there before the runner locks it: a
// mistyped --dir is named for what it is.
bool FolderUsable(const std::string& directory, std::FILE* err)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(directory, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        std::fprintf(err, "vexmund-cli: the folder %s does not exist\n", PrintableText(directory).c_str());
        return false;
    }
    if (!error && status.type() != std::filesystem::file_type::directory) {
        std::fprintf(err, "vexmund-cli: %s is not a folder\n", PrintableText(directory).c_str());
        return false;
    }
    return true;
}

bool Selected(const CliOptions& options, const DeviceRecord& device)
{
    // The address change asks whether to take every row when none is ticked; with the answer
    // yes given beforehand the rows are all the runner's units.
    const bool noSelection = options.serials.empty() && options.addresses.empty();
    if (options.all || (noSelection && options.selectAllWhenNone && options.chain.front().command == "set-ip"))
        return true;
    const std::string serial = RecordText(device, device.serialNumber);
    const std::string address = RecordText(device, device.ipAddress);
    return std::find(options.serials.begin(), options.serials.end(), serial) != options.serials.end() ||
           std::find(options.addresses.begin(), options.addresses.end(), address) != options.addresses.end();
}

// The list's header line, then its rows.
void PrintRows(vx::discovery::DeviceTable& table, std::FILE* out)
{
    QStringList headers;
    for (int column = 0; column < vx::discovery::DeviceTable::ColumnCount; ++column)
        headers << QString::fromStdString(PrintableText(table.headerData(column, Qt::Horizontal).toString()));
    std::fprintf(out, "%s\n", headers.join(QLatin1Char('\t')).toUtf8().constData());
    for (int row = 0; row < table.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < vx::discovery::DeviceTable::ColumnCount; ++column)
            cells << QString::fromStdString(PrintableText(table.GetCellText(row, column)));
        std::fprintf(out, "%s\n", cells.join(QLatin1Char('\t')).toUtf8().constData());
    }
}

// The selected cameras in row order, then one unit "not-found" for each listed serial number
// or address that no row holds (said on stderr too).
std::vector<Unit> SelectUnits(const CliOptions& options, vx::discovery::DeviceTable& table, std::FILE* err)
{
    std::vector<Unit> units;
    for (int row = 0; row < table.RowCount(); ++row)
        if (const DevicePtr device = table.RowDevice(row); device && Selected(options, *device))
            units.push_back(StationSession::StartUnit(device));
    const std::vector<Unit> found = units;
    const auto held = [&](const std::string& value, auto field) {
        return std::any_of(found.begin(), found.end(),
                           [&](const Unit& u) { return RecordText(*u.device, (*u.device).*field) == value; });
    };
    for (const std::string& serial : options.serials)
        if (!held(serial, &DeviceRecord::serialNumber)) {
            std::fprintf(err, "vexmund-cli: no camera with the serial number %s\n", PrintableText(serial).c_str());
            units.push_back(StationSession::NotFoundUnit(serial, {}));
        }
    for (const std::string& address : options.addresses)
        if (!held(address, &DeviceRecord::ipAddress)) {
            std::fprintf(err, "vexmund-cli: no camera with the address %s\n", PrintableText(address).c_str());
            units.push_back(StationSession::NotFoundUnit({}, address));
        }
    return units;
}

// The station an SQL record (SQLite, PostgreSQL) names: --station, else the host name.
std::string StationName(const CliOptions& options)
{
    if (!options.station.empty())
        return options.station;
    char host[256] = {};
    return ::gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
}

int RunOnce(const CliOptions& options, StationSession& session, ProductionRecord& record, std::FILE* out,
            std::FILE* err)
{
    vx::discovery::DeviceTable& table = session.table();
    if (table.RowCount() == 0) {
        std::fprintf(err, "vexmund-cli: no camera found\n");
        return ExitNoCamera;
    }
    if (options.command == "scan") {
        PrintRows(table, out);
        return ExitSuccess;
    }
    if (options.command == "qr" || options.command == "label")
        return RunLabelCommand(options, table, out, err);

    const Step& step = options.chain.front();
    std::vector<Unit> units = SelectUnits(options, table, err);
    if (options.dryRun)
        return PrintDryRun(step, units, session, out);
    if (!session.runStep(step, units)) {
        std::fprintf(err, "vexmund-cli: stopped before %s ended; no record written for it\n", step.command.c_str());
        return ExitFailure;
    }
    int failures = units.empty() || session.unknownQuestions() > 0 ? 1 : 0;
    for (size_t i = 0; i < units.size(); ++i) {
        failures += units[i].success ? 0 : 1;
        if (record.isOpen() && !record.append(RecordOf(units[i], step.text())))
            return RecordWriteFailed(record, units.size() - i, err);
    }
    ReportRun(step.text(), units, session.progress(), out);
    return failures == 0 ? ExitSuccess : ExitFailure;
}

} // namespace

int RunStation(const CliOptions& options, std::FILE* out, std::FILE* err)
{
    // Everything a step needs is checked before any camera is touched.
    for (const Step& step : options.chain) {
        std::string error;
        if (!CheckStep(step, error)) {
            std::fprintf(err, "vexmund-cli: %s\n", PrintableText(error).c_str());
            return ExitUsage;
        }
    }
    std::shared_ptr<const vx::discovery::OnvifAccounts> onvifAccounts;
    if (!options.onvifCredentials.empty()) {
        std::string error;
        std::optional<vx::discovery::OnvifAccounts> read = vx::discovery::OnvifAccounts::Load(options.onvifCredentials, error);
        if (!read) {
            std::fprintf(err, "vexmund-cli: --onvif-credentials: %s\n", PrintableText(error).c_str());
            return ExitUsage;
        }
        onvifAccounts = std::make_shared<const vx::discovery::OnvifAccounts>(std::move(*read));
    }
    if (options.command == "qr" && options.serials.empty())
        return WriteCloudIdQr(options, err);
    // Reading a record back touches no camera and needs no folder.
    if (options.command == "records")
        return PrintRecords(options, out, err);

    // Beside the program for a portable copy, the user's folder for an installed one; --dir wins.
    const vx::platform::SettingsLocation location = vx::platform::ProgramSettingsLocation(options.directory);
    if (!location.usable()) {
        std::fprintf(err, "vexmund-cli: the settings folder %s cannot be made or used (%s)\n",
                     PrintableText(location.failedFolder).c_str(), PrintableText(location.failure).c_str());
        return ExitUsage;
    }
    const std::string& directory = location.settingsDirectory;
    if (!FolderUsable(directory, err))
        return ExitUsage;
    FolderLock lock(directory);
    if (!lock.opened()) {
        std::fprintf(err, "vexmund-cli: the folder %s is not writable (its lock file cannot be made)\n",
                     PrintableText(directory).c_str());
        return ExitUsage;
    }
    if (!lock.take()) {
        std::fprintf(err, "vexmund-cli: another runner works in %s\n", PrintableText(directory).c_str());
        return ExitUsage;
    }
    // Past a file size limit (ulimit -f) a write must fail and be said, not kill the runner
    // with half a record line written.
    std::signal(SIGXFSZ, SIG_IGN);
    ProductionRecord record;
    std::string error;
    // A dry run does nothing worth a record line, and leaves the record as it was.
    if (!options.record.empty() && !options.dryRun && !record.open(options.record, error, StationName(options))) {
        std::fprintf(err, "vexmund-cli: cannot write the record: %s\n", PrintableText(error).c_str());
        return ExitUsage;
    }
    // Without its simulator a lab run would see a PC without adapters and say so instead.
    if (!LabSimulatorAnswers(error)) {
        std::fprintf(err, "vexmund-cli: %s\n", PrintableText(error).c_str());
        return ExitNoCamera;
    }
    InstallStopSignals();
    StationSession session(options, location, out, err);
    session.setOnvifAccounts(std::move(onvifAccounts));
    if (const int opened = session.open(); opened != ExitSuccess)
        return opened;
    return options.watch ? RunWatch(options, session, record, err) : RunOnce(options, session, record, out, err);
}

} // namespace vx::cli

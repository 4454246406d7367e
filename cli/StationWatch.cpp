#include "cli/StationWatch.h"

#include "cli/PrintableText.h"
#include "cli/ProductionRecord.h"
#include "cli/StationSession.h"
#include "cli/StopSignals.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vx::cli {
namespace {

// What the run knows of a camera it has seen (by serial number).
struct Seen {
    int runs = 0;
    bool failed = false;
    bool leftSinceFailure = false; // absent from a search after its chain failed
};

// --skip-present: the cameras of the opening search count as done, so they never get the chain.
size_t LeavePresentAlone(vx::discovery::DeviceTable& table, std::map<std::string, Seen>& seen)
{
    for (int row = 0; row < table.RowCount(); ++row)
        if (const DevicePtr device = table.RowDevice(row))
            seen[RecordText(*device, device->serialNumber)].runs = 1;
    return seen.size();
}

// The cameras of this search that get the chain: the new ones, and a failed one back after
// having been away (once).
std::vector<Unit> UnitsOfSearch(vx::discovery::DeviceTable& table, std::map<std::string, Seen>& seen)
{
    std::vector<Unit> units;
    std::set<std::string> present;
    for (int row = 0; row < table.RowCount(); ++row) {
        const DevicePtr device = table.RowDevice(row);
        if (!device)
            continue;
        const std::string serial = RecordText(*device, device->serialNumber);
        if (!present.insert(serial).second)
            continue;
        const auto [entry, isNew] = seen.try_emplace(serial);
        const Seen& s = entry->second;
        if (isNew || (s.failed && s.runs == 1 && s.leftSinceFailure))
            units.push_back(StationSession::StartUnit(device));
    }
    for (auto& [serial, s] : seen)
        if (s.failed && !present.count(serial))
            s.leftSinceFailure = true;
    return units;
}

} // namespace

int RunWatch(const CliOptions& options, StationSession& session, ProductionRecord& record, std::FILE* err)
{
    const std::string chain = ChainText(options.chain);
    std::map<std::string, Seen> seen;
    int failures = 0;
    size_t done = 0;
    if (options.skipPresent)
        std::fprintf(err, "vexmund-cli: %zu camera(s) already on the bench left alone\n",
                     LeavePresentAlone(session.table(), seen));
    // The session's opening search is the first cycle (with --skip-present it finds nothing new).
    for (bool first = true; !StopRequested(); first = false) {
        if (!first && !session.search())
            break;
        std::vector<Unit> units = UnitsOfSearch(session.table(), seen);
        session.progress().count(seen.size(), done, static_cast<size_t>(failures));
        if (units.empty())
            continue;
        for (const Step& step : options.chain)
            if (!session.runStep(step, units)) {
                std::fprintf(err, "vexmund-cli: stopped before %s ended; its cameras have no record line\n",
                             step.command.c_str());
                return ExitFailure;
            }
        for (size_t i = 0; i < units.size(); ++i) {
            const Unit& unit = units[i];
            Seen& s = seen[RecordText(*unit.device, unit.device->serialNumber)];
            ++s.runs;
            s.failed = !unit.success;
            s.leftSinceFailure = false;
            failures += unit.success ? 0 : 1;
            ++done;
            session.progress().closeOpenLine();
            std::fprintf(err, "vexmund-cli: %s %s: %s\n", PrintableText(unit.serial).c_str(),
                         PrintableText(chain).c_str(), unit.success ? "success" : "failure");
            if (record.isOpen() && !record.append(RecordOf(unit, chain)))
                return RecordWriteFailed(record, units.size() - i, err);
        }
        session.progress().count(seen.size(), done, static_cast<size_t>(failures));
    }
    return failures == 0 ? ExitSuccess : ExitFailure;
}

} // namespace vx::cli

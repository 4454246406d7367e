/*
 * Works out what one step would do to each listed camera, sends nothing, and prints the result as
 * a tab-separated table with a summary line. PlanStep ticks the units and prepares the runner's
 * settings block as a real run would. It then takes each camera's plan from the address
 * assignment's planned addresses for set-ip, from an UpgradePlanner for upgrade, and from one
 * shared text for the other commands. Cameras that were not found, or that are in an address
 * conflict under a command that leaves those out, are marked as not acting. PrintDryRun fails when
 * any camera was not found.
 */
#include "cli/DryRun.h"

#include "access/AnsiText.h"
#include "batch/AddressAssignment.h"
#include "cli/CommandSteps.h"
#include "cli/PrintableText.h"
#include "config/ConfigSections.h"
#include "core/ToolCore.h"
#include "firmware/upgrade/FirmwareDirectory.h"
#include "firmware/upgrade/OnvifImageVersion.h"
#include "firmware/upgrade/UpgradeEngine.h"
#include "firmware/upgrade/UpgradeSelection.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace vx::cli {
namespace {

// Record texts are in the ANSI code page; the printed table is UTF-8.
std::string Utf8(const std::string& ansi) { return vx::access::FromAnsi(ansi).toStdString(); }

bool InConflict(StationSession& session, const DevicePtr& device)
{
    // Either the record's own conflict flag or the table's check is enough to mark a conflict.
    return device->ipConflict.load() == 1 || session.table().HasIpConflict(device.get());
}

// The commands that leave a ticked camera in an address conflict out (the batch commands and
// the configuration run); the address change is what resolves a conflict, and the upgrade
// moves such a camera first.
bool LeavesConflictOut(const Step& step)
{
    return step.command != "set-ip" && step.command != "all-network" && step.command != "upgrade";
}

std::string JoinedSections(StationSession& session)
{
    const vx::settings::ConfigSettings& block = session.core().settingsFile().settings();
    std::string sections;
    // Walks the sections in ApplyOrder, so they are named in the order a run would send them. Only
    // sections that have an apply flag set in the block are joined with ", ".
    for (const vx::config::ReplyFlag flag : vx::config::ApplyOrder()) {
        const vx::config::ConfigSection& section = vx::config::SectionOf(flag);
        if (section.applyFlag && vx::config::SectionApplied(block, section))
            sections += (sections.empty() ? "" : ", ") + std::string(section.root);
    }
    return sections;
}

// The upgrade's choice for one camera, by the very rules the upgrade applies after its login.
class UpgradePlanner final {
public:
    explicit UpgradePlanner(const std::string& source) : m_source(source)
    {
        std::error_code ignored;
        // A path that is not a folder, or cannot be checked, is treated as a single package file.
        m_directory = std::filesystem::is_directory(source, ignored);
        if (m_directory) {
            std::vector<vx::upgrade::FirmwareFile> files = vx::upgrade::ScanFirmwareDirectory(source);
            // Only the newest package per platform stays, as in the real folder choice; each
            // package is looked up once here, not once per camera.
            vx::upgrade::KeepNewestPerPlatform(files);
            for (const vx::upgrade::FirmwareFile& file : files)
                m_files.emplace_back(file.path, m_checks.lookup(file.path));
        }
    }

    // The plan in words; `acts` says whether a package would be sent.
    std::string plan(const DeviceRecord& device, bool movedFirst, bool& acts)
    {
        // Reset first so that every early return reports that no package is sent.
        acts = false;
        if (device.transport == Transport::Onvif)
            return onvifPlan(device, acts);
        const vx::upgrade::CameraFirmware camera{RecordText(device, device.fsIdentify),
                                                 RecordText(device, device.currentVersion)};
        const vx::upgrade::UpgradeChoice choice =
            m_directory ? vx::upgrade::ChooseFromDirectory(m_files, camera)
                        : vx::upgrade::ChooseFile(m_source, m_checks.lookup(m_source), camera);
        const std::string now = " (now " + (camera.currentVersion.empty() ? "unknown" : Utf8(camera.currentVersion)) + ")";
        if (choice.code == -2)
            return "not upgraded: the file cannot be opened";
        if (choice.code == -3)
            return "not upgraded: the file's start cannot be read";
        // Any other nonzero code, or a zero code with no path, sends nothing; the text is the
        // choice's own text when it carries one.
        if (choice.code != 0 || choice.path.empty())
            return "not upgraded: " +
                   (choice.textId != 0 ? vx::res::LoadText(choice.textId).toStdString() : std::string("no package fits")) + now;
        acts = true;
        return "upgrade with " + choice.path +
               (choice.version.empty() ? std::string() : " to " + choice.version) + now +
               (movedFirst ? ", first moved onto the adapter's subnet" : "");
    }

private:
    // An ONVIF device takes the file as chosen through its device service (docs/upgrade.md,
    // "ONVIF devices"); whether it offers the HTTP upgrade is learnt only by asking it.
    std::string onvifPlan(const DeviceRecord& device, bool& acts)
    {
        // A folder source never acts on an ONVIF device.
        if (m_directory)
            return "not supported: a folder's choice is for our packages";
        const vx::upgrade::PackageLookup lookup = m_checks.lookup(m_source);
        if (lookup.code == -2)
            return "not upgraded: the file cannot be opened";
        // A package whose checked start is anything but Other is refused; a lookup without facts
        // goes on to the upgrade.
        if (lookup.facts && lookup.facts->start != vx::upgrade::PackageStart::Other)
            return "not upgraded: " + vx::res::LoadText(ids::OnvifPackageRefused).toStdString();
        acts = true;
        const std::string named = vx::upgrade::ReadOnvifImageVersion(m_source);
        const std::string now = RecordText(device, device.currentVersion);
        return "upgrade over ONVIF with " + m_source + (named.empty() ? std::string() : " to " + named) + " (now " +
               (now.empty() ? std::string("unknown") : now) + "), if the device offers the HTTP upgrade";
    }

    std::string m_source;
    bool m_directory = false;
    vx::upgrade::PackageChecks m_checks;
    std::vector<std::pair<std::string, vx::upgrade::PackageLookup>> m_files;
};

// What a step does to every camera it runs over (all but the address change and the upgrade,
// whose plans differ per camera).
std::string SamePlan(const Step& step, StationSession& session)
{
    const std::string& command = step.command;
    if (command == "all-network")
        return "all-network " + step.argument;
    if (command == "sync-time")
        return "clock set to the PC's time";
    if (command == "reboot")
        return "reboot";
    if (command == "restore")
        return step.argument == "full" ? "full factory restore (back to the factory address)" : "simple factory restore";
    if (command == "upload")
        return "upload " + step.argument + " " + step.file;
    if (command == "apply") {
        const std::string sections = JoinedSections(session);
        return sections.empty() ? std::string("nothing: no section is applied") : "sections " + sections;
    }
    if (command == "osd")
        return "OSD title overlay from config.dat";
    if (command == "product-name")
        return "product name \"" + step.argument + "\"";
    if (command == "ageing")
        return "speaker and light ageing for " + step.argument + " minutes";
    return command;
}

} // namespace

std::vector<PlannedUnit> PlanStep(const Step& step, const std::vector<Unit>& units, StationSession& session)
{
    // Ticking comes first so the address plan and the prepared settings see the same selection a
    // real run would.
    session.tick(units);
    vx::core::ToolCore& core = session.core();
    // The runner's own copy of the settings: the sections of an apply, the text of a setting.
    PrepareStep(step, core);
    // Keyed by record pointer, so each unit finds its own planned address. A camera missing from
    // the plan gets an empty entry through operator[] and is reported as keeping its address.
    std::map<const DeviceRecord*, vx::batch::PlannedAddress> addresses;
    if (step.command == "set-ip")
        for (vx::batch::PlannedAddress& planned : core.addressAssignment().PlanAddresses())
            addresses[planned.device.get()] = std::move(planned);
    std::unique_ptr<UpgradePlanner> upgrade;
    if (step.command == "upgrade")
        upgrade = std::make_unique<UpgradePlanner>(step.argument);
    const std::string same = SamePlan(step, session);

    std::vector<PlannedUnit> plans;
    for (const Unit& unit : units) {
        // Each unit starts as found and not acting, with an empty plan; the branches below fill
        // these in.
        PlannedUnit planned{unit.serial, unit.addressBefore, {}, false, true};
        if (!unit.device) {
            planned.found = false;
            planned.plan = "not found";
            plans.push_back(std::move(planned));
            continue;
        }
        const DeviceRecord& device = *unit.device;
        const bool conflict = InConflict(session, unit.device);
        planned.acts = true;
        // The conflict test comes first, so a conflicting camera is left out of every command
        // except set-ip, all-network and upgrade.
        if (conflict && LeavesConflictOut(step)) {
            planned.plan = "left out: its address is in conflict";
            planned.acts = false;
        } else if (step.command == "set-ip") {
            const vx::batch::PlannedAddress& to = addresses[&device];
            planned.acts = !to.address.empty();
            planned.plan = to.address.empty() ? "keeps its address: no free address left"
                                              : unit.addressBefore + " -> " + to.address + " mask " + to.mask +
                                                    " gateway " + to.gateway;
        } else if (upgrade) {
            // The move is planned only for a single file, and only when the camera is in conflict
            // or OnAdapterSubnet returns 0 for it.
            const bool moved = !std::filesystem::is_directory(step.argument) &&
                               (conflict || core.addressAssignment().OnAdapterSubnet(device) == 0);
            planned.plan = upgrade->plan(device, moved, planned.acts);
        } else {
            planned.plan = same;
        }
        plans.push_back(std::move(planned));
    }
    return plans;
}

int PrintDryRun(const Step& step, const std::vector<Unit>& units, StationSession& session, std::FILE* out)
{
    const std::vector<PlannedUnit> plans = PlanStep(step, units, session);
    std::fprintf(out, "serial\taddress\twould\n");
    size_t acting = 0, missing = 0;
    for (const PlannedUnit& planned : plans) {
        acting += planned.acts ? 1 : 0;
        // A camera counts as acting when a plan would send something to it and as missing when it
        // was not found; a left-out camera is neither.
        missing += planned.found ? 0 : 1;
        std::fprintf(out, "%s\t%s\t%s\n", PrintableText(planned.serial).c_str(), PrintableText(planned.address).c_str(),
                     PrintableText(planned.plan).c_str());
    }
    std::fprintf(out, "dry run of %s: %zu camera(s), %zu would be changed, %zu not found; nothing was sent\n",
                 PrintableText(step.text()).c_str(), plans.size(), acting, missing);
    // Only cameras that were not found make the dry run fail; cameras that are left out or would
    // stay unchanged still give success.
    return missing == 0 ? ExitSuccess : ExitFailure;
}

} // namespace vx::cli

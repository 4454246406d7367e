/*
 * Turns each station-runner step into calls on the same core the window drives. CheckStep rejects
 * a step before any camera is touched. PrepareStep writes the step's values into the runner's
 * settings block, StartStep starts the matching command, and CommandOf names the command kind
 * whose end event closes the step. PrepareStep has to run before StartStep, because the apply,
 * osd, product-name and ageing commands read that block. Every function decides by the step's
 * command text: a command none of them knows starts nothing but still maps to the device-setting
 * kind.
 */
#include "cli/CommandSteps.h"

#include "core/ToolCore.h"
#include "batch/BatchEngine.h"
#include "batch/DeviceSettings.h"
#include "batch/SettingTexts.h"
#include "config/ConfigSections.h"
#include "platform/CodePage.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace vx::cli {
namespace {


bool IsDirectory(const std::string& path)
{
    // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
    // counts as no directory.
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

bool IsFile(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The editor's sections (those with an apply flag in the block).
bool EditorSection(const vx::config::ConfigSection& section) { return section.applyFlag != nullptr; }

// The batch device setting a step writes, if it writes one.
std::optional<vx::batch::DeviceSetting> SettingOf(const Step& step)
{
    if (step.command == "osd")
        return vx::batch::DeviceSetting::Overlay;
    if (step.command == "product-name")
        return vx::batch::DeviceSetting::ProductName;
    if (step.command == "ageing")
        return vx::batch::DeviceSetting::SpeakerLightAgeing;
    return std::nullopt;
}

} // namespace

bool CheckStep(const Step& step, std::string& error)
{
    if (step.command == "product-name") {
        const QString text = QString::fromLocal8Bit(step.argument);
        // The length is counted in UTF-16 units of the locally decoded text, and blank text fails:
        // "   " is rejected as well as "".
        if (text.trimmed().isEmpty() || text.size() > vx::batch::ProductNameMaxLength) {
            error = "the product name takes 1 to " + std::to_string(vx::batch::ProductNameMaxLength) + " characters";
            return false;
        }
        // The camera takes the text in the system code page; a character it lacks would arrive
        // as "?" while the run reported success.
        const std::u16string wide = text.toStdU16String();
        // Round trip through the ANSI code page: a character the page lacks comes back changed, so
        // the two strings differ and the step is refused.
        if (vx::platform::AnsiToWide(vx::platform::WideToAnsi(wide)) != wide) {
            error = "the product name has characters that code page " + std::to_string(vx::platform::AnsiCodePage()) +
                    " cannot hold";
            return false;
        }
    }
    if (step.command == "ageing" && !vx::batch::AcceptedAgeingTime(step.argument)) {
        error = "the ageing time takes " + std::to_string(vx::batch::AgeingMinutesMin) + " to " +
                std::to_string(vx::batch::AgeingMinutesMax) + " minutes";
        return false;
    }
    // A file or a folder both pass here; StartStep checks again at start time which of the two it
    // is and picks the upgrade to match.
    if (step.command == "upgrade" && !IsFile(step.argument) && !IsDirectory(step.argument)) {
        error = "no firmware file or folder " + step.argument;
        return false;
    }
    if (step.command == "upload" && !IsFile(step.file)) {
        error = "no file " + step.file;
        return false;
    }
    // Each listed name must be a known section that has an apply flag; an empty list always
    // passes.
    for (const std::string& name : step.sections) {
        const vx::config::ConfigSection* section = vx::config::FindSection(name);
        if (!section || !EditorSection(*section)) {
            error = "no configuration section " + name;
            return false;
        }
    }
    return true;
}

void PrepareStep(const Step& step, vx::core::ToolCore& core)
{
    // The block is the runner's own copy of config.dat (never saved): what a step sets is for
    // this run only.
    vx::settings::ConfigSettings& block = core.settingsFile().settings();
    if (step.command == "product-name")
        vx::batch::StoreUiText(block.productName, QString::fromLocal8Bit(step.argument));
    if (step.command == "ageing")
        vx::platform::CopyToField(block.spkLightAgingTime, *vx::batch::AcceptedAgeingTime(step.argument));
    // An apply without a list keeps config.dat's own apply flags; only a listed apply rewrites
    // them.
    if (step.command != "apply" || step.sections.empty())
        return;
    // The listed sections replace the file's apply flags for this run.
    for (const vx::config::ConfigSection& section : vx::config::ConfigSections()) {
        if (!EditorSection(section))
            continue;
        // A section counts as listed by its root name or by its code written as digits. Every
        // editor section is set, so the unlisted ones are switched off: "apply:Overlay" leaves
        // only that section on for this run.
        const bool listed = std::find(step.sections.begin(), step.sections.end(), section.root) != step.sections.end() ||
                            std::find(step.sections.begin(), step.sections.end(), std::to_string(section.code)) !=
                                step.sections.end();
        vx::config::SetSectionApplied(block, section, listed);
    }
}

void StartStep(const Step& step, vx::core::ToolCore& core)
{
    vx::batch::BatchEngine& batch = core.batch();
    const std::string& command = step.command;
    if (command == "sync-time")
        batch.SyncTime();
    else if (command == "reboot")
        batch.RebootDevices();
    else if (command == "restore")
        step.argument == "full" ? batch.FullRestore() : batch.SimpleRestore();
    else if (command == "set-ip")
        core.addressAssignment().ChangeAddresses();
    else if (command == "all-network")
        core.addressAssignment().SetAllNetwork(step.argument == "on");
    else if (command == "upgrade")
        IsDirectory(step.argument) ? core.upgrade().DirectoryUpgrade(QFile::decodeName(step.argument.c_str()))
                                   : core.upgrade().OneKeyUpgrade(QFile::decodeName(step.argument.c_str()));
    else if (command == "upload")
        batch.StartUpload(QFile::decodeName(step.file.c_str()), step.argument == "audio");
    else if (command == "apply")
        core.executeConfig();
    else if (const std::optional<vx::batch::DeviceSetting> setting = SettingOf(step))
        batch.ApplySettingToTicked(*setting, core.settingsFile().settings());
}

vx::access::CommandKind CommandOf(const Step& step)
{
    using vx::access::CommandKind;
    const std::string& command = step.command;
    if (command == "sync-time")
        return CommandKind::TimeSync;
    if (command == "reboot")
        return CommandKind::Reboot;
    if (command == "restore")
        return step.argument == "full" ? CommandKind::FullRestore : CommandKind::SimpleRestore;
    if (command == "set-ip")
        return CommandKind::AddressChange;
    if (command == "all-network")
        return CommandKind::AllNetwork;
    if (command == "upgrade")
        return CommandKind::Upgrade;
    if (command == "upload")
        return CommandKind::Upload;
    if (command == "apply")
        return CommandKind::ConfigRun;
    // Every other command, osd, product-name and ageing among them, ends on the device-setting
    // kind. These branches must match StartStep's, or the runner waits for an end that never
    // comes.
    return CommandKind::DeviceSetting;
}

} // namespace vx::cli

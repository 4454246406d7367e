#include "cli/CommandSteps.h"

#include "access/WindowState.h"
#include "app/ToolCore.h"
#include "batch/BatchEvents.h"
#include "batch/DeviceSettings.h"
#include "batch/SettingTexts.h"
#include "config/ConfigSections.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace vx::cli {
namespace {

using vx::res::LoadText;

bool IsDirectory(const std::string& path)
{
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
        if (text.trimmed().isEmpty() || text.size() > vx::batch::ProductNameMaxLength) {
            error = "the product name takes 1 to " + std::to_string(vx::batch::ProductNameMaxLength) + " characters";
            return false;
        }
        // The camera takes the text in the system code page; a character it lacks would arrive
        // as "?" while the run reported success.
        const std::u16string wide = text.toStdU16String();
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
    if (step.command == "upgrade" && !IsFile(step.argument) && !IsDirectory(step.argument)) {
        error = "no firmware file or folder " + step.argument;
        return false;
    }
    if (step.command == "upload" && !IsFile(step.file)) {
        error = "no file " + step.file;
        return false;
    }
    for (const std::string& name : step.sections) {
        const vx::config::ConfigSection* section = vx::config::FindSection(name);
        if (!section || !EditorSection(*section)) {
            error = "no configuration section " + name;
            return false;
        }
    }
    return true;
}

void PrepareStep(const Step& step, vx::app::ToolCore& core, const std::vector<DevicePtr>& devices)
{
    if (step.command == "upload")
        core.access().state().uploadTypeIndex.store(step.argument == "audio" ? vx::access::UploadTypeAudio : 0);
    // The block is the runner's own copy of config.dat (never saved): what a step sets is for
    // this run only.
    vx::settings::ConfigSettings& block = core.settingsFile().settings();
    if (const std::optional<vx::batch::DeviceSetting> setting = SettingOf(step)) {
        if (step.command == "product-name")
            vx::batch::StoreUiText(block.productName, QString::fromLocal8Bit(step.argument));
        if (step.command == "ageing")
            vx::platform::CopyToField(block.spkLightAgingTime, *vx::batch::AcceptedAgeingTime(step.argument));
        const int flag = static_cast<int>(vx::batch::SectionOf(*setting).flag);
        for (const DevicePtr& device : devices)
            device->replyFlags[flag].store(ReplyFlagState::Waiting);
        return;
    }
    if (step.command != "apply")
        return;
    for (const vx::config::ConfigSection& section : vx::config::ConfigSections()) {
        if (!EditorSection(section))
            continue;
        if (!step.sections.empty()) {
            const bool listed = std::find(step.sections.begin(), step.sections.end(), section.root) != step.sections.end() ||
                                std::find(step.sections.begin(), step.sections.end(), std::to_string(section.code)) !=
                                    step.sections.end();
            // The listed sections replace the file's apply flags for this run.
            *const_cast<int32_t*>(section.applyFlag(block)) = listed ? 1 : 0;
        }
        // A camera's success is read from the replies of this run only.
        if (vx::config::SectionApplied(block, section))
            for (const DevicePtr& device : devices)
                device->replyFlags[static_cast<int>(section.flag)].store(ReplyFlagState::Waiting);
    }
}

bool StartStep(const Step& step, vx::app::ToolCore& core)
{
    vx::batch::BatchEngine& batch = core.batch();
    const std::string& command = step.command;
    if (command == "sync-time")
        return batch.SyncTime();
    if (command == "reboot")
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
        batch.StartUpload(QFile::decodeName(step.file.c_str()));
    else if (command == "apply")
        core.executeConfig();
    else if (const std::optional<vx::batch::DeviceSetting> setting = SettingOf(step))
        batch.ApplySettingToTicked(*setting, core.settingsFile().settings());
    return true;
}

bool EndsByNotification(const Step& step) { return step.command == "sync-time"; }

int EndNotification(const Step& step) { return EndsByNotification(step) ? vx::batch::MsgTimeSyncFinished : 0; }

bool StepSucceeded(const Step& step, vx::app::ToolCore& core, const DeviceRecord& device, const QString& status)
{
    const std::string& command = step.command;
    if (command == "reboot")
        return status == LoadText(ids::RebootSucceeded);
    if (command == "sync-time")
        return status == LoadText(ids::TimeSyncSucceeded);
    if (command == "restore")
        return status == LoadText(ids::RestoreSucceeded);
    if (command == "set-ip")
        return status == LoadText(ids::AddressChangeSucceeded);
    if (command == "upgrade")
        return device.result.load() == CommandResult::Success;
    if (command == "upload")
        return status == LoadText(step.argument == "audio" ? ids::UploadAudioSucceeded : ids::UploadConfigSucceeded);
    if (const std::optional<vx::batch::DeviceSetting> setting = SettingOf(step))
        return device.replyFlags[static_cast<int>(vx::batch::SectionOf(*setting).flag)].load() ==
               ReplyFlagState::Accepted;
    if (command == "apply") {
        const vx::settings::ConfigSettings& block = core.settingsFile().settings();
        for (const vx::config::ConfigSection& section : vx::config::ConfigSections())
            if (EditorSection(section) && vx::config::SectionApplied(block, section) &&
                device.replyFlags[static_cast<int>(section.flag)].load() != ReplyFlagState::Accepted)
                return false;
        return status != LoadText(ids::IpConflict);
    }
    // all-network leaves unchanged rows alone, so there only its failure texts count.
    return status != LoadText(ids::ChangeFailed) && status != LoadText(ids::IpConflict);
}

} // namespace vx::cli

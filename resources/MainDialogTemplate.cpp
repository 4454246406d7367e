/*
 * Describes the main window as one constant array of controls and hands it out as a read-only
 * span. Each entry gives a vx::ctl identifier, its kind, a vx::ids text identifier or 0, and an
 * optional literal (the counters start as "0"). Then come x, y, width and height in dialog units,
 * and some entries add a trailing true. Entries with text 0 and no literal, such as the list, the
 * combo boxes and the edit fields, get no caption. Captions repeat (five buttons read ids::Execute
 * and three read ids::Browse), but identifiers do not.
 */
#include "resources/MainDialogTemplate.h"

#include "resources/MainDialogIds.h"
#include "resources/StringIds.h"

#include <iterator>

namespace vx::res {
namespace {

using K = ControlKind;
using namespace vx::ids;

// Positions and sizes in dialog units, in template order.
constexpr ControlSpec kMain[] = {
    {ctl::GroupDeviceInfo, K::GroupBox, GroupDeviceInfo, nullptr, 3, 18, 509, 243},
    {ctl::DeviceList, K::List, 0, nullptr, 6, 27, 502, 232},
    {ctl::TickAllButton, K::Button, TickAll, nullptr, 11, 2, 35, 14},
    {ctl::InvertTicksButton, K::Button, InvertTicks, nullptr, 53, 2, 34, 14},
    {ctl::TotalLabel, K::Label, TotalLabel, nullptr, 95, 7, 69, 8},
    {ctl::TotalCount, K::Label, 0, "0", 167, 7, 13, 8},
    {ctl::TickedLabel, K::Label, TickedLabel, nullptr, 185, 7, 23, 8},
    {ctl::TickedCount, K::Label, 0, "0", 213, 7, 14, 8},
    {ctl::SuccessLabel, K::Label, SuccessLabel, nullptr, 236, 7, 44, 8, true},
    {ctl::SuccessCount, K::Label, 0, "0", 285, 7, 21, 8, true},
    {ctl::FailureLabel, K::Label, FailureLabel, nullptr, 367, 7, 22, 8, true},
    {ctl::FailureCount, K::Label, 0, "0", 395, 7, 23, 8, true},
    {ctl::MainStreamPlay, K::CheckBox, MainStreamPlay, nullptr, 249, 5, 57, 10},
    {ctl::AdapterLabel, K::Label, AdapterLabel, nullptr, 301, 7, 42, 8},
    {ctl::AdapterChoice, K::ComboBox, 0, nullptr, 348, 5, 163, 30},
    {ctl::InvertTicksBox, K::CheckBox, InvertTicks, nullptr, 411, 4, 32, 10, true},
    {ctl::TickAllBox, K::CheckBox, TickAll, nullptr, 490, 6, 32, 10, true},
    {ctl::LanguageChinese, K::Radio, LanguageChinese, nullptr, 531, 6, 32, 10, true},
    {ctl::LanguageEnglish, K::Radio, LanguageEnglish, nullptr, 565, 6, 44, 10, true},
    {ctl::SystemConfig, K::Button, SystemConfigButton, nullptr, 539, 4, 79, 14},
    {ctl::GroupCommands, K::GroupBox, GroupCommands, nullptr, 516, 18, 113, 240},
    {ctl::SearchDevices, K::Button, SearchDevices, nullptr, 527, 28, 92, 15},
    {ctl::SetIp, K::Button, SetIp, nullptr, 527, 43, 45, 15},
    {ctl::ExecuteSetIp, K::Button, Execute, nullptr, 574, 43, 45, 15},
    {ctl::AllNetworkOn, K::Button, AllNetworkOn, nullptr, 527, 58, 45, 15},
    {ctl::AllNetworkOff, K::Button, AllNetworkOff, nullptr, 574, 58, 45, 15},
    {ctl::SyncTime, K::Button, SyncTime, nullptr, 527, 74, 92, 15},
    {ctl::RebootDevices, K::Button, RebootDevices, nullptr, 527, 90, 92, 15},
    {ctl::SimpleRestore, K::Button, SimpleRestore, nullptr, 527, 106, 45, 15},
    {ctl::FullRestore, K::Button, FullRestore, nullptr, 574, 106, 45, 15},
    {ctl::PlayTicked, K::Button, PlayTicked, nullptr, 527, 124, 92, 15},
    {ctl::SpeakerLightAgeing, K::Button, SpeakerLightAgeing, nullptr, 527, 140, 45, 15},
    {ctl::ExecuteAgeing, K::Button, Execute, nullptr, 574, 140, 45, 15},
    {ctl::SetOsd, K::Button, SetOsd, nullptr, 527, 156, 45, 15},
    {ctl::ExecuteOsd, K::Button, Execute, nullptr, 574, 156, 45, 15},
    {ctl::LockDefaults, K::CheckBox, LockDefaults, nullptr, 527, 173, 57, 10},
    {ctl::ConfigureOther, K::Button, ConfigureOther, nullptr, 527, 185, 45, 15},
    {ctl::ExecuteConfig, K::Button, Execute, nullptr, 574, 185, 45, 15},
    {ctl::ImageTest, K::Button, ImageTest, nullptr, 527, 203, 92, 15},
    {ctl::LabelPrint, K::Button, LabelPrint, nullptr, 527, 221, 92, 15},
    {ctl::CustomVersion, K::Button, CustomVersion, nullptr, 527, 239, 45, 15},
    {ctl::ExecuteCustomVersion, K::Button, Execute, nullptr, 574, 239, 45, 15},
    {ctl::RightClickHint, K::Label, RightClickHint, nullptr, 11, 327, 270, 11},
    {ctl::GroupFirmware, K::GroupBox, GroupFirmware, nullptr, 1, 260, 628, 65},
    {ctl::UpgradeFileLabel, K::Label, UpgradeFileLabel, nullptr, 2, 274, 51, 11},
    {ctl::UpgradeFile, K::Edit, 0, nullptr, 64, 271, 441, 14},
    {ctl::BrowseUpgradeFile, K::Button, Browse, nullptr, 509, 271, 50, 14},
    {ctl::UpgradeOneFile, K::Button, UpgradeOneFile, nullptr, 563, 271, 50, 15},
    {ctl::UpgradeDirLabel, K::Label, UpgradeDirLabel, nullptr, 2, 292, 51, 11},
    {ctl::UpgradeDirectory, K::Edit, 0, nullptr, 64, 289, 441, 14},
    {ctl::BrowseUpgradeDirectory, K::Button, Browse, nullptr, 509, 289, 50, 14},
    {ctl::UpgradeDirectoryButton, K::Button, UpgradeDirectory, nullptr, 563, 289, 50, 15},
    {ctl::UploadType, K::ComboBox, 0, nullptr, 2, 307, 57, 30},
    {ctl::UploadFile, K::Edit, 0, nullptr, 64, 306, 441, 14},
    {ctl::BrowseUploadFile, K::Button, Browse, nullptr, 509, 306, 50, 14},
    {ctl::StartUpload, K::Button, StartUpload, nullptr, 563, 306, 50, 15},
};

} // namespace

// Returns all 56 entries in template order, over static storage, so the span stays valid for the
// life of the process. The command column keeps a grid. Full-width buttons start at x 527 and are
// 92 wide, ending at 619, inside the command group box that runs from 516 to 629. Paired buttons
// are 45 wide: the left one ends at 572 and the right one starts at 574. A moved or widened
// control must stay within its group box and the 635-unit dialog width.
std::span<const ControlSpec> MainDialogControls()
{
    // std::size ties the count to the array, so adding an entry to kMain needs no change here.
    return {kMain, std::size(kMain)};
}

} // namespace vx::res

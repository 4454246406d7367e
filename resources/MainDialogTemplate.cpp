#include "resources/MainDialogTemplate.h"

#include "resources/StringIds.h"

#include <iterator>

namespace vx::res {
namespace {

using K = ControlKind;
using namespace vx::ids;

// Positions and sizes in dialog units, in template order.
constexpr ControlSpec kMain[] = {
    {1068, K::GroupBox, GroupDeviceInfo, nullptr, 3, 18, 509, 243},
    {1000, K::List, 0, nullptr, 6, 27, 502, 232},
    {1036, K::Button, TickAll, nullptr, 11, 2, 35, 14},
    {1037, K::Button, InvertTicks, nullptr, 53, 2, 34, 14},
    {1016, K::Label, TotalLabel, nullptr, 95, 7, 69, 8},
    {1017, K::Label, 0, "0", 167, 7, 13, 8},
    {1018, K::Label, TickedLabel, nullptr, 185, 7, 23, 8},
    {1019, K::Label, 0, "0", 213, 7, 14, 8},
    {1066, K::Label, SuccessLabel, nullptr, 236, 7, 44, 8, true},
    {1026, K::Label, 0, "0", 285, 7, 21, 8, true},
    {1067, K::Label, FailureLabel, nullptr, 367, 7, 22, 8, true},
    {1027, K::Label, 0, "0", 395, 7, 23, 8, true},
    {1059, K::CheckBox, MainStreamPlay, nullptr, 249, 5, 57, 10},
    {1283, K::Label, AdapterLabel, nullptr, 301, 7, 42, 8},
    {1284, K::ComboBox, 0, nullptr, 348, 5, 163, 30},
    {1022, K::CheckBox, InvertTicks, nullptr, 411, 4, 32, 10, true},
    {1003, K::CheckBox, TickAll, nullptr, 490, 6, 32, 10, true},
    {1063, K::Radio, LanguageChinese, nullptr, 531, 6, 32, 10, true},
    {1064, K::Radio, LanguageEnglish, nullptr, 565, 6, 44, 10, true},
    {1424, K::Button, SystemConfigButton, nullptr, 539, 4, 79, 14},
    {1070, K::GroupBox, GroupCommands, nullptr, 516, 18, 113, 240},
    {1002, K::Button, SearchDevices, nullptr, 527, 28, 92, 15},
    {1211, K::Button, SetIp, nullptr, 527, 43, 45, 15},
    {1029, K::Button, Execute, nullptr, 574, 43, 45, 15},
    {1218, K::Button, AllNetworkOn, nullptr, 527, 58, 45, 15},
    {1219, K::Button, AllNetworkOff, nullptr, 574, 58, 45, 15},
    {1035, K::Button, SyncTime, nullptr, 527, 74, 92, 15},
    {1034, K::Button, RebootDevices, nullptr, 527, 90, 92, 15},
    {1056, K::Button, SimpleRestore, nullptr, 527, 106, 45, 15},
    {1033, K::Button, FullRestore, nullptr, 574, 106, 45, 15},
    {1054, K::Button, PlayTicked, nullptr, 527, 124, 92, 15},
    {1433, K::Button, SpeakerLightAgeing, nullptr, 527, 140, 45, 15},
    {1431, K::Button, Execute, nullptr, 574, 140, 45, 15},
    {1293, K::Button, SetOsd, nullptr, 527, 156, 45, 15},
    {1294, K::Button, Execute, nullptr, 574, 156, 45, 15},
    {1039, K::CheckBox, LockDefaults, nullptr, 527, 173, 57, 10},
    {1073, K::Button, ConfigureOther, nullptr, 527, 185, 45, 15},
    {1220, K::Button, Execute, nullptr, 574, 185, 45, 15},
    {1055, K::Button, ImageTest, nullptr, 527, 203, 92, 15},
    {1275, K::Button, LabelPrint, nullptr, 527, 221, 92, 15},
    {1295, K::Button, CustomVersion, nullptr, 527, 239, 45, 15},
    {1296, K::Button, Execute, nullptr, 574, 239, 45, 15},
    {65535, K::Label, RightClickHint, nullptr, 11, 327, 270, 11},
    {1069, K::GroupBox, GroupFirmware, nullptr, 1, 260, 628, 65},
    {1007, K::Label, UpgradeFileLabel, nullptr, 2, 274, 51, 11},
    {1005, K::Edit, 0, nullptr, 64, 271, 441, 14},
    {1006, K::Button, Browse, nullptr, 509, 271, 50, 14},
    {1014, K::Button, UpgradeOneFile, nullptr, 563, 271, 50, 15},
    {1008, K::Label, UpgradeDirLabel, nullptr, 2, 292, 51, 11},
    {1009, K::Edit, 0, nullptr, 64, 289, 441, 14},
    {1010, K::Button, Browse, nullptr, 509, 289, 50, 14},
    {1015, K::Button, UpgradeDirectory, nullptr, 563, 289, 50, 15},
    {1291, K::ComboBox, 0, nullptr, 2, 307, 57, 30},
    {1012, K::Edit, 0, nullptr, 64, 306, 441, 14},
    {1013, K::Button, Browse, nullptr, 509, 306, 50, 14},
    {1020, K::Button, StartUpload, nullptr, 563, 306, 50, 15},
};

} // namespace

std::span<const ControlSpec> MainDialogControls()
{
    return {kMain, std::size(kMain)};
}

} // namespace vx::res

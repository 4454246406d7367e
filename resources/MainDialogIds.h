/*
 * Gives every control of the main window a fixed integer identifier. MainDialogTemplate.cpp lists
 * each of these 56 exactly once, beside its kind, text and rectangle. The values are all distinct,
 * so looking a control up by identifier finds one control. They are independent of the text
 * identifiers of the same names in vx::ids: ctl::GroupDeviceInfo is 1068, while
 * ids::GroupDeviceInfo is 1110.
 */
#pragma once
// Identifiers of the main window's controls (dialog 102). The window, its template and the
// subsystems' window sides name controls by these, never by number.

namespace vx::ctl {

inline constexpr int GroupDeviceInfo = 1068;
inline constexpr int DeviceList = 1000;
// TickAllButton and TickAllBox both show ids::TickAll, and InvertTicksButton and InvertTicksBox
// both show ids::InvertTicks. Only these identifiers and their kinds (a button against a check
// box) tell each pair apart.
inline constexpr int TickAllButton = 1036;
inline constexpr int InvertTicksButton = 1037;
inline constexpr int TotalLabel = 1016;
inline constexpr int TotalCount = 1017;
inline constexpr int TickedLabel = 1018;
inline constexpr int TickedCount = 1019;
inline constexpr int SuccessLabel = 1066;
inline constexpr int SuccessCount = 1026;
inline constexpr int FailureLabel = 1067;
inline constexpr int FailureCount = 1027;
inline constexpr int MainStreamPlay = 1059;
inline constexpr int AdapterLabel = 1283;
inline constexpr int AdapterChoice = 1284;
inline constexpr int InvertTicksBox = 1022;
inline constexpr int TickAllBox = 1003;
inline constexpr int LanguageChinese = 1063;
inline constexpr int LanguageEnglish = 1064;
inline constexpr int SystemConfig = 1424;
inline constexpr int GroupCommands = 1070;
inline constexpr int SearchDevices = 1002;
inline constexpr int SetIp = 1211;
// Every Execute identifier shows the same ids::Execute caption beside the button it completes, so
// a handler must tell them apart by identifier, never by text.
inline constexpr int ExecuteSetIp = 1029;
inline constexpr int AllNetworkOn = 1218;
inline constexpr int AllNetworkOff = 1219;
inline constexpr int SyncTime = 1035;
inline constexpr int RebootDevices = 1034;
inline constexpr int SimpleRestore = 1056;
inline constexpr int FullRestore = 1033;
inline constexpr int PlayTicked = 1054;
inline constexpr int SpeakerLightAgeing = 1433;
inline constexpr int ExecuteAgeing = 1431;
inline constexpr int SetOsd = 1293;
inline constexpr int ExecuteOsd = 1294;
inline constexpr int LockDefaults = 1039;
inline constexpr int ConfigureOther = 1073;
inline constexpr int ExecuteConfig = 1220;
inline constexpr int ImageTest = 1055;
inline constexpr int LabelPrint = 1275;
inline constexpr int CustomVersion = 1295;
inline constexpr int ExecuteCustomVersion = 1296;
inline constexpr int RightClickHint = 65535;
inline constexpr int GroupFirmware = 1069;
inline constexpr int UpgradeFileLabel = 1007;
inline constexpr int UpgradeFile = 1005;
inline constexpr int BrowseUpgradeFile = 1006;
inline constexpr int UpgradeOneFile = 1014;
inline constexpr int UpgradeDirLabel = 1008;
inline constexpr int UpgradeDirectory = 1009;
inline constexpr int BrowseUpgradeDirectory = 1010;
inline constexpr int UpgradeDirectoryButton = 1015;
inline constexpr int UploadType = 1291;
inline constexpr int UploadFile = 1012;
inline constexpr int BrowseUploadFile = 1013;
inline constexpr int StartUpload = 1020;

} // namespace vx::ctl

// The English module: the same identifiers as the built-in table, with English texts.
// Built as the shared library LANG_EN beside the executable and loaded at start-up when
// the language is English.
#include "resources/StringEntry.h"
#include "resources/StringIds.h"

#include <iterator>

namespace {

using namespace vx::ids;

// Supplies the English texts of the user interface as a constant table of identifier and text
// pairs, handed out whole by the exported vx_string_table function. Each entry pairs an identifier
// from vx::ids with its English wording. Several texts carry %1 and %2 markers for the code that
// shows them to fill in, and the three SettingsReason texts are worded to complete the "(%1)" of
// the settings-file messages. The table sits in the library's constant data, so nothing is built
// or freed at run time, and its entry count is fixed when the library is compiled.
constexpr VxStringEntry kEnglish[] = {
    {SysConfigTitle, "System Configuration"},
    {SysConfigLanguage, "Language:"},
    {SysConfigRestartNote, "(takes effect after restart)"},
    {SysConfigSearchTime, "Search time:"},
    {SysConfigSearchRange, "(5-120 s)"},
    {Save, "Save"},
    {LanguageChinese, "中文"},
    {LanguageEnglish, "English"},
    {SaveSucceeded, "Saved successfully"},
    {OutOfRange, "Out of range!"},
    {RestartToApply, "Restart and take effect"},
    {RestartToApplyEn, "Restart and take effect"},
    {SaveFailed, "Save failed"},
    {SettingsFileKept, "The settings file config.dat could not be read (%1). It was kept as %2 and replaced by a new settings file."},
    {SettingsFileLeft, "The settings file config.dat could not be read (%1) and could not be kept aside (%2), so it was left as it is and not replaced."},
    {SettingsNotSaved, "The prepared settings could not be saved (%1)."},
    {SettingsReasonSize, "its size does not match"},
    {SettingsReasonMagic, "it is not a settings file"},
    {SettingsReasonVersion, "it is of another version"},

    {AppTitle, "IPC Tolvanix_V3.2.5"},
    {AboutMenuItem, "about Vexmund(&A)..."},
    {AboutLine1, "Vexmund version 3.2.5"},
    {AboutLine2, "Batch management of IP cameras"},
    {Ok, "OK"},
    {Cancel, "Cancel"},
    {GroupDeviceInfo, "Devices"},
    {TickAll, "All"},
    {InvertTicks, "Invert"},
    {TotalLabel, "Total:"},
    {TickedLabel, "Ticked:"},
    {SuccessLabel, "Success:"},
    {FailureLabel, "Failed:"},
    {MainStreamPlay, "Main strm"},
    {AdapterLabel, "Adapter"},
    {SystemConfigButton, "System Config"},
    {GroupCommands, "Commands"},
    {SearchDevices, "Search Devices"},
    {SetIp, "Set IP"},
    {Execute, "Apply"},
    {AllNetworkOn, "All-net On"},
    {AllNetworkOff, "All-net Off"},
    {SyncTime, "Sync Time"},
    {RebootDevices, "Reboot"},
    {SimpleRestore, "Restore"},
    {FullRestore, "Full Restore"},
    {PlayTicked, "Play Ticked"},
    {SpeakerLightAgeing, "Ageing"},
    {SetOsd, "Set OSD"},
    {LockDefaults, "Lock defaults"},
    {ConfigureOther, "Parameters"},
    {ImageTest, "Image Test"},
    {LabelPrint, "Print Label"},
    {CustomVersion, "Version"},
    {RightClickHint, "Right-click a device: web page, QR code, remote configuration."},
    {GroupFirmware, "Firmware Upgrade"},
    {UpgradeFileLabel, "Upgrade file:"},
    {Browse, "Browse"},
    {UpgradeOneFile, "Upgrade File"},
    {UpgradeDirLabel, "Upgrade folder:"},
    {UpgradeDirectory, "Upgrade Dir"},
    {StartUpload, "Start Upload"},
    {UploadConfigFile, "Config file"},
    {UploadAudioFile, "Audio file"},
    {MenuOpenBrowser, "Open in Browser"},
    {MenuShowQr, "Show QR Code"},
    {MenuRemoteConfig, "Remote Configuration"},
    {IpConflict, "IP address conflict"},

    {LoginMemoryFailed, "Out of memory for the login"},
    {LoginSucceeded, "Login succeeded"},
    {LoginFailed, "Login failed"},
    {RebootingTryLogin, "Device restarting, trying to log in"},
    {VersionReadFailed, "Failed to read the version"},
    {MemoryFailed, "Out of memory"},
    {ReadingVersion, "Reading the version"},
    {UploadAudioSucceeded, "Audio file uploaded"},
    {UploadConfigSucceeded, "Configuration file uploaded"},
    {UploadAudioFailed, "Audio file upload failed"},
    {UploadConfigFailed, "Configuration file upload failed"},
    {ColumnIpAddress, "IP Address"},
    {ColumnCloudId, "Cloud ID"},
    {ColumnAllNetwork, "All-Network"},
    {ColumnStatus, "Status"},
    {ColumnCurrentVersion, "Current Version"},
    {ColumnNewVersion, "Version After Upgrade"},
    {ColumnOsdTitle, "OSD Title"},
    {ColumnMacAddress, "MAC Address"},
    {ColumnSerialNumber, "Serial Number"},
    {ColumnDeviceType, "Device Type"},
    {AllNetworkEnabled, "Enabled"},
    {AllNetworkDisabled, "Disabled"},
    {AllNetworkUnsupported, "Not supported"},
    {LoggingIn, "Logging in..."},
    {NoValidAdapter, "No valid network adapter found!"},
    {AllAdapters, "All adapters"},
    {SearchingDevices, "Searching devices:"},
    {SearchFinishedTotal, "Search finished, total:"},
};

} // namespace

// extern "C" with default visibility keeps the symbol's plain, unmangled name and exports it from
// the shared library, so the program can look it up by that name after loading. count must point
// to writable storage: it is written unconditionally and receives the number of entries, which
// std::size works out at compile time.
extern "C" __attribute__((visibility("default"))) const VxStringEntry* vx_string_table(size_t* count)
{
    *count = std::size(kEnglish);
    // The pointer addresses the table in the library's own static storage; it stays valid only
    // while the library remains loaded, and the caller must neither write through it nor free it.
    return kEnglish;
}

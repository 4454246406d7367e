// The built-in (Chinese) texts of the user interface.
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <iterator>

namespace vx::res {
namespace {

using namespace vx::ids;

// Holds the built-in texts read through ChineseStrings. fill copies them in order with texts[id] =
// text, so a repeated identifier would keep its last text, and a null pointer is skipped. The
// table covers only the 1000, 2000 and 3000 ranges. Identifiers such as ids::SelectDeviceFirst or
// ids::QrDialogTitle have no entry here, so LoadText returns an empty text for them unless the
// English module supplies one. Placeholders %1 and %2 are stored as written.
constexpr VxStringEntry kChinese[] = {
    {SysConfigTitle, "系统配置"},
    {SysConfigLanguage, "语言："},
    {SysConfigRestartNote, "（重启生效）"},
    {SysConfigSearchTime, "搜索时间："},
    {SysConfigSearchRange, "（5-120秒）"},
    {Save, "保存"},
    {LanguageChinese, "中文"},
    {LanguageEnglish, "English"},
    {SaveSucceeded, "保存成功"},
    {OutOfRange, "超出范围！"},
    {RestartToApply, "重启生效"},
    {RestartToApplyEn, "Restart and take effect"},
    {SaveFailed, "保存失败"},
    {SettingsFileKept, "设置文件 config.dat 无法读取（%1），已另存为 %2，并以新的设置文件代替。"},
    {SettingsFileLeft, "设置文件 config.dat 无法读取（%1），也无法另存（%2），因此保持原样，未被代替。"},
    {SettingsNotSaved, "准备的设置无法保存（%1）。"},
    {SettingsReasonSize, "文件大小不符"},
    {SettingsReasonMagic, "不是设置文件"},
    {SettingsReasonVersion, "版本不同"},

    {AppTitle, "IPC Tolvanix_V3.2.5"},
    {AboutMenuItem, "about Vexmund(&A)..."},
    {AboutLine1, "Vexmund 3.2.5 版"},
    {AboutLine2, "批量管理网络摄像机"},
    {Ok, "确定"},
    {Cancel, "取消"},
    {GroupDeviceInfo, "设备信息"},
    {TickAll, "全选"},
    {InvertTicks, "反选"},
    {TotalLabel, "总数:"},
    {TickedLabel, "已选:"},
    {SuccessLabel, "成功:"},
    {FailureLabel, "失败:"},
    {MainStreamPlay, "主码流播放"},
    {AdapterLabel, "网卡"},
    {SystemConfigButton, "系统配置"},
    {GroupCommands, "操作指令"},
    {SearchDevices, "设备搜索"},
    {SetIp, "设定IP"},
    {Execute, "执行修改"},
    {AllNetworkOn, "开启全网通"},
    {AllNetworkOff, "关闭全网通"},
    {SyncTime, "同步时间"},
    {RebootDevices, "重启设备"},
    {SimpleRestore, "简单恢复"},
    {FullRestore, "完全恢复"},
    {PlayTicked, "播放勾选设备"},
    {SpeakerLightAgeing, "喇叭灯光老化"},
    {SetOsd, "设定OSD"},
    {LockDefaults, "锁定默认参数"},
    {ConfigureOther, "配置其他参数"},
    {ImageTest, "图像测试"},
    {LabelPrint, "标签打印"},
    {CustomVersion, "定制版本号"},
    {RightClickHint, "右键可选择打开浏览器、查看下载设备二维码、远程配置操作！"},
    {GroupFirmware, "固件升级"},
    {UpgradeFileLabel, "升级文件："},
    {Browse, "浏览"},
    {UpgradeOneFile, "文件一键升级"},
    {UpgradeDirLabel, "升级目录："},
    {UpgradeDirectory, "目录升级"},
    {StartUpload, "开始上传"},
    {UploadConfigFile, "上传配置文件"},
    {UploadAudioFile, "上传音频文件"},
    {MenuOpenBrowser, "打开设备浏览器"},
    {MenuShowQr, "查看设备二维码"},
    {MenuRemoteConfig, "远程配置"},
    {IpConflict, "IP地址冲突"},

    {LoginMemoryFailed, "登录内存申请失败"},
    {LoginSucceeded, "登录成功"},
    {LoginFailed, "登录失败"},
    {RebootingTryLogin, "设备重启，尝试登录"},
    {VersionReadFailed, "获取版本号失败"},
    {MemoryFailed, "内存申请失败"},
    {ReadingVersion, "获取版本号"},
    {UploadAudioSucceeded, "上传音频文件成功"},
    {UploadConfigSucceeded, "上传配置文件成功"},
    {UploadAudioFailed, "上传音频文件失败"},
    {UploadConfigFailed, "上传配置文件失败"},
    {ColumnIpAddress, "IP地址"},
    {ColumnCloudId, "云ID"},
    {ColumnAllNetwork, "全网通"},
    {ColumnStatus, "状态信息"},
    {ColumnCurrentVersion, "升级当前版本号"},
    {ColumnNewVersion, "升级后版本号"},
    {ColumnOsdTitle, "OSD标题"},
    {ColumnMacAddress, "物理地址"},
    {ColumnSerialNumber, "序列号"},
    {ColumnDeviceType, "设备类型"},
    {AllNetworkEnabled, "启用"},
    {AllNetworkDisabled, "未启用"},
    {AllNetworkUnsupported, "不支持"},
    {LoggingIn, "正在登陆。。。"},
    {NoValidAdapter, "没有发现有效网卡！"},
    {AllAdapters, "所有网卡"},
    {SearchingDevices, "正在搜索设备："},
    {SearchFinishedTotal, "搜索完成，总数："},
};

} // namespace

// Exposes the array as a span over static storage, valid for the whole process. The string table
// reads it on first use, again when the built-in texts are restored, and again when an English
// module loads. In that last case the English entries are laid over a fresh copy of these, so any
// identifier the module lacks keeps its Chinese text.
std::span<const VxStringEntry> ChineseStrings()
{
    // std::size keeps the count tied to the array, so new entries need no change here.
    return {kChinese, std::size(kChinese)};
}

} // namespace vx::res

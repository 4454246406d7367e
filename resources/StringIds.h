#pragma once
// Identifiers of the user-interface texts. The built-in table (Chinese) and the English
// module hold a text for each; a window asks for a text by identifier and never holds a
// literal caption. Ranges per subsystem: 1000 application shell, 2000 device access,
// 3000 discovery, 4000 batch, 5000 firmware, 6000 configuration, 7000 video, 8000 labels,
// 9000 remote configuration.

#include <cstdint>

namespace vx::ids {

// Application shell: system configuration dialog and language.
inline constexpr uint32_t SysConfigTitle = 1001;       // "系统配置"
inline constexpr uint32_t SysConfigLanguage = 1002;    // "语言："
inline constexpr uint32_t SysConfigRestartNote = 1003; // "（重启生效）"
inline constexpr uint32_t SysConfigSearchTime = 1004;  // "搜索时间："
inline constexpr uint32_t SysConfigSearchRange = 1005; // "（5-120秒）"
inline constexpr uint32_t Save = 1006;                 // "保存"
inline constexpr uint32_t LanguageChinese = 1007;      // "中文"
inline constexpr uint32_t LanguageEnglish = 1008;      // "English"
inline constexpr uint32_t SaveSucceeded = 1009;        // "保存成功"
inline constexpr uint32_t OutOfRange = 1010;           // "超出范围！"
inline constexpr uint32_t RestartToApply = 1011;       // "重启生效"
inline constexpr uint32_t RestartToApplyEn = 1012;     // "Restart and take effect"
inline constexpr uint32_t SaveFailed = 1013;           // "保存失败"

// Application shell: the settings file "config.dat" (%1, %2 are filled in).
inline constexpr uint32_t SettingsFileKept = 1020;       // not loaded (%1), kept as %2, replaced
inline constexpr uint32_t SettingsFileLeft = 1021;       // not loaded (%1), not kept (%2), left as it is
inline constexpr uint32_t SettingsNotSaved = 1022;       // prepared settings not saved (%1)
inline constexpr uint32_t SettingsReasonSize = 1023;     // the size does not match
inline constexpr uint32_t SettingsReasonMagic = 1024;    // not a settings file
inline constexpr uint32_t SettingsReasonVersion = 1025;  // another version

// Application shell: main window.
inline constexpr uint32_t AppTitle = 1100;             // "IPC Tolvanix_V3.2.5"
inline constexpr uint32_t AboutMenuItem = 1101;        // "about Vexmund(&A)..."
inline constexpr uint32_t AboutLine1 = 1102;
inline constexpr uint32_t AboutLine2 = 1103;
inline constexpr uint32_t Ok = 1104;                   // "确定"
inline constexpr uint32_t Cancel = 1105;               // "取消"
inline constexpr uint32_t GroupDeviceInfo = 1110;      // "设备信息"
inline constexpr uint32_t TickAll = 1111;              // "全选"
inline constexpr uint32_t InvertTicks = 1112;          // "反选"
inline constexpr uint32_t TotalLabel = 1113;           // "总数:"
inline constexpr uint32_t TickedLabel = 1114;          // "已选:"
inline constexpr uint32_t SuccessLabel = 1115;         // "成功:"
inline constexpr uint32_t FailureLabel = 1116;         // "失败:"
inline constexpr uint32_t MainStreamPlay = 1117;       // "主码流播放"
inline constexpr uint32_t AdapterLabel = 1118;         // "网卡"
inline constexpr uint32_t SystemConfigButton = 1119;   // "系统配置"
inline constexpr uint32_t GroupCommands = 1120;        // "操作指令"
inline constexpr uint32_t SearchDevices = 1121;        // "设备搜索"
inline constexpr uint32_t SetIp = 1122;                // "设定IP"
inline constexpr uint32_t Execute = 1123;              // "执行修改"
inline constexpr uint32_t AllNetworkOn = 1124;         // "开启全网通"
inline constexpr uint32_t AllNetworkOff = 1125;        // "关闭全网通"
inline constexpr uint32_t SyncTime = 1126;             // "同步时间"
inline constexpr uint32_t RebootDevices = 1127;        // "重启设备"
inline constexpr uint32_t SimpleRestore = 1128;        // "简单恢复"
inline constexpr uint32_t FullRestore = 1129;          // "完全恢复"
inline constexpr uint32_t PlayTicked = 1130;           // "播放勾选设备"
inline constexpr uint32_t SpeakerLightAgeing = 1131;   // "喇叭灯光老化"
inline constexpr uint32_t SetOsd = 1132;               // "设定OSD"
inline constexpr uint32_t LockDefaults = 1133;         // "锁定默认参数"
inline constexpr uint32_t ConfigureOther = 1134;       // "配置其他参数"
inline constexpr uint32_t ImageTest = 1135;            // "图像测试"
inline constexpr uint32_t LabelPrint = 1136;           // "标签打印"
inline constexpr uint32_t CustomVersion = 1137;        // "定制版本号"
inline constexpr uint32_t RightClickHint = 1138;       // "右键可选择打开浏览器、查看下载设备二维码、远程配置操作！"
inline constexpr uint32_t GroupFirmware = 1139;        // "固件升级"
inline constexpr uint32_t UpgradeFileLabel = 1140;     // "升级文件："
inline constexpr uint32_t Browse = 1141;               // "浏览"
inline constexpr uint32_t UpgradeOneFile = 1142;       // "文件一键升级"
inline constexpr uint32_t UpgradeDirLabel = 1143;      // "升级目录："
inline constexpr uint32_t UpgradeDirectory = 1144;     // "目录升级"
inline constexpr uint32_t StartUpload = 1145;          // "开始上传"
inline constexpr uint32_t UploadConfigFile = 1146;     // "上传配置文件"
inline constexpr uint32_t UploadAudioFile = 1147;      // "上传音频文件"
inline constexpr uint32_t MenuOpenBrowser = 1148;      // "打开设备浏览器"
inline constexpr uint32_t MenuShowQr = 1149;           // "查看设备二维码"
inline constexpr uint32_t MenuRemoteConfig = 1150;     // "远程配置"
inline constexpr uint32_t IpConflict = 1151;           // "IP地址冲突"

// Device access: sessions, logins and device events.
inline constexpr uint32_t LoginMemoryFailed = 2001;   // "登录内存申请失败"
inline constexpr uint32_t LoginSucceeded = 2002;      // "登录成功"
inline constexpr uint32_t LoginFailed = 2003;         // "登录失败"
inline constexpr uint32_t RebootingTryLogin = 2004;   // "设备重启，尝试登录"
inline constexpr uint32_t VersionReadFailed = 2005;   // "获取版本号失败"
inline constexpr uint32_t MemoryFailed = 2006;        // "内存申请失败"
inline constexpr uint32_t ReadingVersion = 2007;      // "获取版本号"
inline constexpr uint32_t UploadAudioSucceeded = 2008; // "上传音频文件成功"
inline constexpr uint32_t UploadConfigSucceeded = 2009; // "上传配置文件成功"
inline constexpr uint32_t UploadAudioFailed = 2010;   // "上传音频文件失败"
inline constexpr uint32_t UploadConfigFailed = 2011;  // "上传配置文件失败"

// Device discovery: device list, adapters and search.
inline constexpr uint32_t ColumnIpAddress = 3001;     // "IP地址"
inline constexpr uint32_t ColumnCloudId = 3002;       // "云ID"
inline constexpr uint32_t ColumnAllNetwork = 3003;    // "全网通"
inline constexpr uint32_t ColumnStatus = 3004;        // "状态信息"
inline constexpr uint32_t ColumnCurrentVersion = 3005; // "升级当前版本号"
inline constexpr uint32_t ColumnNewVersion = 3006;    // "升级后版本号"
inline constexpr uint32_t ColumnOsdTitle = 3007;      // "OSD标题"
inline constexpr uint32_t ColumnMacAddress = 3008;    // "物理地址"
inline constexpr uint32_t ColumnSerialNumber = 3009;  // "序列号"
inline constexpr uint32_t ColumnDeviceType = 3010;    // "设备类型"
inline constexpr uint32_t AllNetworkEnabled = 3020;   // "启用"
inline constexpr uint32_t AllNetworkDisabled = 3021;  // "未启用"
inline constexpr uint32_t AllNetworkUnsupported = 3022; // "不支持"
inline constexpr uint32_t LoggingIn = 3023;           // "正在登陆。。。"
inline constexpr uint32_t NoValidAdapter = 3030;      // "没有发现有效网卡！"
inline constexpr uint32_t AllAdapters = 3031;         // "所有网卡"
inline constexpr uint32_t SearchingDevices = 3032;    // "正在搜索设备："
inline constexpr uint32_t SearchFinishedTotal = 3033; // "搜索完成，总数："

// Batch operations: commands, summaries, address assignment.
inline constexpr uint32_t SelectDeviceFirst = 4001;     // "请先选择设备！"
inline constexpr uint32_t SelectAllQuestion = 4002;     // "请先选择设备, 是否选择所有设备？"
inline constexpr uint32_t SummarySuccesses = 4003;      // "成功："
inline constexpr uint32_t SummaryFailures = 4004;       // "失败："
inline constexpr uint32_t RebootSummary = 4005;         // "重启设备完成，总共"
inline constexpr uint32_t RestoreSummary = 4006;        // "恢复出厂设置完成, 总共"
inline constexpr uint32_t TimeSyncSummary = 4007;       // "同步时间完成, 总共"
inline constexpr uint32_t AddressSummary = 4008;        // "设备IP修改设置完成, 总共"
inline constexpr uint32_t NvrUnsupported = 4010;        // "NVR不支持"
inline constexpr uint32_t TimeSyncSucceeded = 4011;     // "同步时间成功"
inline constexpr uint32_t TimeSyncFailed = 4012;        // "同步时间失败"
inline constexpr uint32_t RebootSucceeded = 4013;       // "重启设备成功"
inline constexpr uint32_t RebootFailed = 4014;          // "重启设备失败"
inline constexpr uint32_t Restoring = 4015;             // "正在恢复出厂设置"
inline constexpr uint32_t RestoreSucceeded = 4016;      // "恢复出厂设置成功"
inline constexpr uint32_t RestoreFailed = 4017;         // "恢复出厂设置失败"
inline constexpr uint32_t AddressChangeFailed = 4020;   // "修改IP失败"
inline constexpr uint32_t NewAddress = 4021;            // "新IP"
inline constexpr uint32_t AddressChangeSucceeded = 4022; // "修改IP成功"
inline constexpr uint32_t AddressChangeTimeout = 4023;  // "修改IP超时，操作超时！"
inline constexpr uint32_t ChangeFailed = 4024;          // "修改失败"
inline constexpr uint32_t ChangeSucceeded = 4025;       // "修改成功"
inline constexpr uint32_t ChangingAddress = 4026;       // "正在修改IP"
inline constexpr uint32_t SetIpTitle = 4030;            // "设置IP"
inline constexpr uint32_t StartAddressMode = 4031;      // "修改IP起始地址"
inline constexpr uint32_t FixedAddressMode = 4032;      // "批量修改指定IP"
inline constexpr uint32_t IpField = 4033;               // "IP"
inline constexpr uint32_t AdapterField = 4034;          // "网卡"
inline constexpr uint32_t MaskField = 4035;             // "子网掩码"
inline constexpr uint32_t GatewayField = 4036;          // "网关"
// Batch operations: file uploads (%1 the file, %2 the reason).
inline constexpr uint32_t SelectUploadFileFirst = 4050; // "请先选择上传文件"
inline constexpr uint32_t ChooseMp3OrPcm = 4051;        // "请选择mp3或pcm格式文件"
inline constexpr uint32_t UploadingFile = 4052;         // "正在上传文件"
inline constexpr uint32_t AudioConvertFailed = 4053;    // the MP3 could not be converted (%1, %2)
inline constexpr uint32_t PcmFolderNotWritable = 4054;  // no PCM file can be written beside the MP3 (%1)
inline constexpr uint32_t UploadFileMissing = 4055;     // the file to send does not exist (%1)
inline constexpr uint32_t UploadPathNotAnsi = 4056;     // the path has characters the code page lacks (%1)

// Labels and QR codes: device QR dialog, saved images and label printing.
inline constexpr uint32_t QrDialogTitle = 8001;         // "设备二维码"
inline constexpr uint32_t SavePathLabel = 8002;         // "下载保存路径"
inline constexpr uint32_t Download = 8003;              // "下载"
inline constexpr uint32_t SaveAsTitle = 8004;           // "另存为"
inline constexpr uint32_t SaveImageFilter = 8005;       // "BMP(*.bmp);;GIF(*.gif);;JPEG(*.jpg);;PNG(*.png);;TIF(*.tif)"
inline constexpr uint32_t ChooseSavePath = 8006;        // "请选择保存路径"
inline constexpr uint32_t RecorderUnsupported = 8007;   // "设备为NVR，不支持该功能！"
inline constexpr uint32_t CloudIdCaption = 8008;        // "云ID："
inline constexpr uint32_t ImageSaveFailed = 8009;       // "图片保存失败，请检查保存路径："
inline constexpr uint32_t ImageFormatUnknown = 8010;    // "无法识别图片格式，请选择bmp、gif、jpg、png或tif文件："
inline constexpr uint32_t QrEncodeFailed = 8011;        // "二维码生成失败"
inline constexpr uint32_t LabelPrintTitle = 8020;       // "打印标签"
inline constexpr uint32_t GroupLabelPreview = 8021;     // "标签预览"
inline constexpr uint32_t GroupLabelSettings = 8022;    // "标签设置"
inline constexpr uint32_t LabelDeviceModel = 8023;      // "设备型号："
inline constexpr uint32_t LabelShowBox = 8024;          // "是否显示"
inline constexpr uint32_t LabelDefaultIp = 8025;        // "默认IP："
inline constexpr uint32_t LabelAppNameCaption = 8026;   // "手机APP名："
inline constexpr uint32_t GroupDefaultAccount = 8027;   // "默认账号密码"
inline constexpr uint32_t LabelAccountUser = 8028;      // "账号："
inline constexpr uint32_t LabelAccountPassword = 8029;  // "密码："
inline constexpr uint32_t PrintButton = 8030;           // "打印"
inline constexpr uint32_t SelectPrintDevice = 8031;     // "请先选择打印设备"
inline constexpr uint32_t PrintFailed = 8032;           // "打印失败"
inline constexpr uint32_t LabelModelPrefix = 8040;      // "Model:"
inline constexpr uint32_t LabelIpPrefix = 8041;         // "IP:"
inline constexpr uint32_t LabelSerialPrefix = 8042;     // "SN:"
inline constexpr uint32_t LabelAccountPrefix = 8043;    // "U/P:"
inline constexpr uint32_t LabelAppName = 8044;          // "手机APP名:Quorvel"

} // namespace vx::ids

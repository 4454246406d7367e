#pragma once
// The settings block: everything the user prepares for the cameras, stored whole in
// "config.dat" right after the 56-byte file header (SettingsFile.h). The block is an image
// of the file, so every record below is a plain struct whose fields lie exactly where the
// file puts them; each offset is checked at compile time in *file* offsets (block offset +
// 56), the form in which the file format is documented (docs/settings-file.md).
//
// Field names are the XML attribute names under which the configuration documents send the
// values; fields that are never sent keep the names of the page values they hold.
//
// Conventions: integers are 32-bit little-endian, texts are 256-byte fields holding at most
// 255 bytes in the ANSI code page, zero-terminated and zero-filled. Read texts through
// vx::platform::FieldText and write them through vx::platform::CopyToField.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace vx::settings {

inline constexpr std::size_t kTextFieldSize = 256;
inline constexpr std::size_t kSettingsBlockFileOffset = 56;
inline constexpr std::size_t kSettingsBlockSize = 16576;

// Compile-time check that Record::member lies at the given file offset; every record
// knows the file offset of its first byte (kFileOffset).
#define VX_FIELD_AT(Record, member, fileOffset)                                       \
    static_assert(offsetof(Record, member) + Record::kFileOffset == (fileOffset),    \
                  #Record "." #member " must lie at file offset " #fileOffset)
// Same for a repeated entry, whose offsets are relative to the entry.
#define VX_ENTRY_FIELD_AT(Entry, member, relOffset) \
    static_assert(offsetof(Entry, member) == (relOffset), #Entry "." #member " must lie at +" #relOffset)
#define VX_RECORD_SIZE(Record, endFileOffset)                         \
    static_assert(sizeof(Record) + Record::kFileOffset == (endFileOffset), \
                  #Record " must end at file offset " #endFileOffset)

// Hour, minute and second, stored as three integers.
struct TimeOfDay {
    int32_t hour;
    int32_t minute;
    int32_t second;
};
static_assert(sizeof(TimeOfDay) == 12);

// ---- Address assignment ----------------------------------------------------------------

struct AddressAssignSettings {
    static constexpr std::size_t kFileOffset = 56;
    int32_t mode;                       // 0 automatic, 1 start address, 2 one fixed address
    char startAddress[kTextFieldSize];  // next address to hand out (mode 2: the address)
    char subnetMask[kTextFieldSize];
    char gateway[kTextFieldSize];
    int32_t formatTimeoutEntry;         // index into the minute list 1..10, 12..20, 25, 30
    int32_t adapterIndex;               // adapter last chosen in the address dialog
};
VX_FIELD_AT(AddressAssignSettings, mode, 56);
VX_FIELD_AT(AddressAssignSettings, startAddress, 60);
VX_FIELD_AT(AddressAssignSettings, subnetMask, 316);
VX_FIELD_AT(AddressAssignSettings, gateway, 572);
VX_FIELD_AT(AddressAssignSettings, formatTimeoutEntry, 828);
VX_FIELD_AT(AddressAssignSettings, adapterIndex, 832);
VX_RECORD_SIZE(AddressAssignSettings, 836);

// ---- Network sections ------------------------------------------------------------------

struct LanSettings {
    static constexpr std::size_t kFileOffset = 1352;
    int32_t apply;
    char IPAddress[kTextFieldSize];
    char Netmask[kTextFieldSize];
    char Gateway[kTextFieldSize];
    char DNS1[kTextFieldSize];
    char DNS2[kTextFieldSize];
    int32_t AllNetConnectEnable;
    int32_t DHCP;
    int32_t MTU;
};
VX_FIELD_AT(LanSettings, apply, 1352);
VX_FIELD_AT(LanSettings, IPAddress, 1356);
VX_FIELD_AT(LanSettings, Netmask, 1612);
VX_FIELD_AT(LanSettings, Gateway, 1868);
VX_FIELD_AT(LanSettings, DNS1, 2124);
VX_FIELD_AT(LanSettings, DNS2, 2380);
VX_FIELD_AT(LanSettings, AllNetConnectEnable, 2636);
VX_FIELD_AT(LanSettings, DHCP, 2640);
VX_FIELD_AT(LanSettings, MTU, 2644);
VX_RECORD_SIZE(LanSettings, 2648);

struct P2pSettings {
    static constexpr std::size_t kFileOffset = 2648;
    int32_t apply;
    int32_t Enable;
};
VX_FIELD_AT(P2pSettings, apply, 2648);
VX_FIELD_AT(P2pSettings, Enable, 2652);
VX_RECORD_SIZE(P2pSettings, 2656);

// One FTP account; entry i serves alarm upload, log backup, configuration backup and
// remote upgrade for i = 0..3.
struct FtpAccountEntry {
    char ServerIP[kTextFieldSize];
    int32_t ServerPort;
    char Username[kTextFieldSize];
    char Password[kTextFieldSize];
    char FilePath[kTextFieldSize];
};
VX_ENTRY_FIELD_AT(FtpAccountEntry, ServerIP, 0);
VX_ENTRY_FIELD_AT(FtpAccountEntry, ServerPort, 256);
VX_ENTRY_FIELD_AT(FtpAccountEntry, Username, 260);
VX_ENTRY_FIELD_AT(FtpAccountEntry, Password, 516);
VX_ENTRY_FIELD_AT(FtpAccountEntry, FilePath, 772);
static_assert(sizeof(FtpAccountEntry) == 1028);

struct FtpAccountSettings {
    static constexpr std::size_t kFileOffset = 2656;
    static constexpr int kAccountCount = 4;
    int32_t apply;
    FtpAccountEntry accounts[kAccountCount];
};
VX_FIELD_AT(FtpAccountSettings, apply, 2656);
VX_FIELD_AT(FtpAccountSettings, accounts[0], 2660);
VX_FIELD_AT(FtpAccountSettings, accounts[1], 3688);
VX_FIELD_AT(FtpAccountSettings, accounts[2], 4716);
VX_FIELD_AT(FtpAccountSettings, accounts[3], 5744);
VX_RECORD_SIZE(FtpAccountSettings, 6772);

// One mail recipient entry; entry i serves alarm upload, log backup and configuration
// backup for i = 0..2.
struct MailRecipient {
    char ToEmail[kTextFieldSize];
    char CcEmail[kTextFieldSize];
    char Subject[kTextFieldSize];
};
VX_ENTRY_FIELD_AT(MailRecipient, ToEmail, 0);
VX_ENTRY_FIELD_AT(MailRecipient, CcEmail, 256);
VX_ENTRY_FIELD_AT(MailRecipient, Subject, 512);
static_assert(sizeof(MailRecipient) == 768);

struct MailSettings {
    static constexpr std::size_t kFileOffset = 6772;
    static constexpr int kRecipientCount = 3;
    int32_t apply;
    char ServerIP[kTextFieldSize];
    int32_t ServerPort;
    int32_t Auth;
    char Username[kTextFieldSize];
    char Password[kTextFieldSize];
    char passwordConfirm[kTextFieldSize];  // page value only, never sent
    char FromEmail[kTextFieldSize];
    MailRecipient recipients[kRecipientCount];
};
VX_FIELD_AT(MailSettings, apply, 6772);
VX_FIELD_AT(MailSettings, ServerIP, 6776);
VX_FIELD_AT(MailSettings, ServerPort, 7032);
VX_FIELD_AT(MailSettings, Auth, 7036);
VX_FIELD_AT(MailSettings, Username, 7040);
VX_FIELD_AT(MailSettings, Password, 7296);
VX_FIELD_AT(MailSettings, passwordConfirm, 7552);
VX_FIELD_AT(MailSettings, FromEmail, 7808);
VX_FIELD_AT(MailSettings, recipients[0], 8064);
VX_FIELD_AT(MailSettings, recipients[1], 8832);
VX_FIELD_AT(MailSettings, recipients[2], 9600);
VX_RECORD_SIZE(MailSettings, 10368);

struct StreamSettings {
    static constexpr std::size_t kFileOffset = 10368;
    int32_t apply;
    int32_t Auth;
    int32_t VideoPort;
    int32_t RTPOverRTSP;  // 0 UDP, 1 TCP
    int32_t PTZPort;
    int32_t WEBPort;
    int32_t RTPPacketSize;
};
VX_FIELD_AT(StreamSettings, apply, 10368);
VX_FIELD_AT(StreamSettings, Auth, 10372);
VX_FIELD_AT(StreamSettings, VideoPort, 10376);
VX_FIELD_AT(StreamSettings, RTPOverRTSP, 10380);
VX_FIELD_AT(StreamSettings, PTZPort, 10384);
VX_FIELD_AT(StreamSettings, WEBPort, 10388);
VX_FIELD_AT(StreamSettings, RTPPacketSize, 10392);
VX_RECORD_SIZE(StreamSettings, 10396);

struct PlatformSettings {
    static constexpr std::size_t kFileOffset = 10396;
    int32_t apply;
    int32_t Enable;
    char Server[kTextFieldSize];
    int32_t Port;
    char Username[kTextFieldSize];
    char Password[kTextFieldSize];
};
VX_FIELD_AT(PlatformSettings, apply, 10396);
VX_FIELD_AT(PlatformSettings, Enable, 10400);
VX_FIELD_AT(PlatformSettings, Server, 10404);
VX_FIELD_AT(PlatformSettings, Port, 10660);
VX_FIELD_AT(PlatformSettings, Username, 10664);
VX_FIELD_AT(PlatformSettings, Password, 10920);
VX_RECORD_SIZE(PlatformSettings, 11176);

struct PptpAccessSettings {
    static constexpr std::size_t kFileOffset = 11176;
    int32_t apply;
    int32_t Enable;
    char Server[kTextFieldSize];
    char Username[kTextFieldSize];
    char Password[kTextFieldSize];
    int32_t MTU;
    int32_t MPPE;  // 0 none, 1 MPPE
};
VX_FIELD_AT(PptpAccessSettings, apply, 11176);
VX_FIELD_AT(PptpAccessSettings, Enable, 11180);
VX_FIELD_AT(PptpAccessSettings, Server, 11184);
VX_FIELD_AT(PptpAccessSettings, Username, 11440);
VX_FIELD_AT(PptpAccessSettings, Password, 11696);
VX_FIELD_AT(PptpAccessSettings, MTU, 11952);
VX_FIELD_AT(PptpAccessSettings, MPPE, 11956);
VX_RECORD_SIZE(PptpAccessSettings, 11960);

struct Gb28181Settings {
    static constexpr std::size_t kFileOffset = 11960;
    int32_t apply;
    int32_t Enable;
    int32_t DevPort;
    char ServerID[kTextFieldSize];
    char ServerName[kTextFieldSize];
    char ServerIP[kTextFieldSize];
    int32_t ServerPort;
    char DevName[kTextFieldSize];
    char DevID[kTextFieldSize];
    char Passwd[kTextFieldSize];
    char passwdConfirm[kTextFieldSize];  // page value only, never sent
    char Expires[kTextFieldSize];        // sent as typed (text)
    int32_t KeepAlive;
    int32_t KeepAliveNum;
    int32_t StreamIdx;  // 0 sub stream, 1 main stream
    char AlarmID[kTextFieldSize];
};
VX_FIELD_AT(Gb28181Settings, apply, 11960);
VX_FIELD_AT(Gb28181Settings, Enable, 11964);
VX_FIELD_AT(Gb28181Settings, DevPort, 11968);
VX_FIELD_AT(Gb28181Settings, ServerID, 11972);
VX_FIELD_AT(Gb28181Settings, ServerName, 12228);
VX_FIELD_AT(Gb28181Settings, ServerIP, 12484);
VX_FIELD_AT(Gb28181Settings, ServerPort, 12740);
VX_FIELD_AT(Gb28181Settings, DevName, 12744);
VX_FIELD_AT(Gb28181Settings, DevID, 13000);
VX_FIELD_AT(Gb28181Settings, Passwd, 13256);
VX_FIELD_AT(Gb28181Settings, passwdConfirm, 13512);
VX_FIELD_AT(Gb28181Settings, Expires, 13768);
VX_FIELD_AT(Gb28181Settings, KeepAlive, 14024);
VX_FIELD_AT(Gb28181Settings, KeepAliveNum, 14028);
VX_FIELD_AT(Gb28181Settings, StreamIdx, 14032);
VX_FIELD_AT(Gb28181Settings, AlarmID, 14036);
VX_RECORD_SIZE(Gb28181Settings, 14292);

// ---- Media sections --------------------------------------------------------------------

struct CaptureSettings {
    static constexpr std::size_t kFileOffset = 14292;
    int32_t apply;
    int32_t IrcutMode;
    int32_t IrcutKeepColor;
    int32_t IrcutSensitivity;
    TimeOfDay IrcutNightStartTime;
    TimeOfDay IrcutNightEndTime;
    int32_t Brightness;
    int32_t Saturation;
    int32_t Sharpness;
    int32_t Contrast;
    int32_t BackLight;
    int32_t TVSystem;
    int32_t DayNight;
    int32_t Switch2A;
    int32_t BinningSkip;
    int32_t HFlip;
    int32_t VFlip;
    int32_t Rotation;  // 0 or 90 (a value, not a list index)
    int32_t PreventOverexposure;
    int32_t AEStep;
    int32_t AETolerance;
    int32_t ExposureMode;
    int32_t AWBMode;
    int32_t Mode;  // wide dynamic range mode
    int32_t DenoiseMode;
    int32_t ColorStyleMode;
    int32_t ldcEnable;        // sent as "enable" of LDCConfig
    int32_t starlightEnable;  // sent as "enable" of StarlightConfig
    int32_t IrcutDelayValue;
    int32_t IrcutLuma;
    int32_t soft_pr_luma_day_to_night;
    int32_t SoftPhotoresistanceSensitivity;
    int32_t ExposureTime;
    int32_t SemiautoMode;
    int32_t DaySystemGain;
    int32_t NightSystemGain;
    int32_t DenoiseDayStrenth;
    int32_t DenoiseNightStrenth;
    int32_t centorX;
    int32_t centorY;
    int32_t ratio;
    int32_t StrenthTarget;
    int32_t DefogMode;
    int32_t DefogValue;
    TimeOfDay DRCStartTime;
    TimeOfDay DRCEndTime;
};
VX_FIELD_AT(CaptureSettings, apply, 14292);
VX_FIELD_AT(CaptureSettings, IrcutMode, 14296);
VX_FIELD_AT(CaptureSettings, IrcutKeepColor, 14300);
VX_FIELD_AT(CaptureSettings, IrcutSensitivity, 14304);
VX_FIELD_AT(CaptureSettings, IrcutNightStartTime, 14308);
VX_FIELD_AT(CaptureSettings, IrcutNightEndTime, 14320);
VX_FIELD_AT(CaptureSettings, Brightness, 14332);
VX_FIELD_AT(CaptureSettings, Saturation, 14336);
VX_FIELD_AT(CaptureSettings, Sharpness, 14340);
VX_FIELD_AT(CaptureSettings, Contrast, 14344);
VX_FIELD_AT(CaptureSettings, BackLight, 14348);
VX_FIELD_AT(CaptureSettings, TVSystem, 14352);
VX_FIELD_AT(CaptureSettings, DayNight, 14356);
VX_FIELD_AT(CaptureSettings, Switch2A, 14360);
VX_FIELD_AT(CaptureSettings, BinningSkip, 14364);
VX_FIELD_AT(CaptureSettings, HFlip, 14368);
VX_FIELD_AT(CaptureSettings, VFlip, 14372);
VX_FIELD_AT(CaptureSettings, Rotation, 14376);
VX_FIELD_AT(CaptureSettings, PreventOverexposure, 14380);
VX_FIELD_AT(CaptureSettings, AEStep, 14384);
VX_FIELD_AT(CaptureSettings, AETolerance, 14388);
VX_FIELD_AT(CaptureSettings, ExposureMode, 14392);
VX_FIELD_AT(CaptureSettings, AWBMode, 14396);
VX_FIELD_AT(CaptureSettings, Mode, 14400);
VX_FIELD_AT(CaptureSettings, DenoiseMode, 14404);
VX_FIELD_AT(CaptureSettings, ColorStyleMode, 14408);
VX_FIELD_AT(CaptureSettings, ldcEnable, 14412);
VX_FIELD_AT(CaptureSettings, starlightEnable, 14416);
VX_FIELD_AT(CaptureSettings, IrcutDelayValue, 14420);
VX_FIELD_AT(CaptureSettings, IrcutLuma, 14424);
VX_FIELD_AT(CaptureSettings, soft_pr_luma_day_to_night, 14428);
VX_FIELD_AT(CaptureSettings, SoftPhotoresistanceSensitivity, 14432);
VX_FIELD_AT(CaptureSettings, ExposureTime, 14436);
VX_FIELD_AT(CaptureSettings, SemiautoMode, 14440);
VX_FIELD_AT(CaptureSettings, DaySystemGain, 14444);
VX_FIELD_AT(CaptureSettings, NightSystemGain, 14448);
VX_FIELD_AT(CaptureSettings, DenoiseDayStrenth, 14452);
VX_FIELD_AT(CaptureSettings, DenoiseNightStrenth, 14456);
VX_FIELD_AT(CaptureSettings, centorX, 14460);
VX_FIELD_AT(CaptureSettings, centorY, 14464);
VX_FIELD_AT(CaptureSettings, ratio, 14468);
VX_FIELD_AT(CaptureSettings, StrenthTarget, 14472);
VX_FIELD_AT(CaptureSettings, DefogMode, 14476);
VX_FIELD_AT(CaptureSettings, DefogValue, 14480);
VX_FIELD_AT(CaptureSettings, DRCStartTime, 14484);
VX_FIELD_AT(CaptureSettings, DRCEndTime, 14496);
VX_RECORD_SIZE(CaptureSettings, 14508);

struct OverlaySettings {
    static constexpr std::size_t kFileOffset = 14508;
    int32_t apply;
    int32_t Enable;
    int32_t Transparency;  // extra information overlaid, 0..3
    int32_t timePosition;  // 0 hidden, 1..4 corners
    int32_t timeFormat;    // 0..7
    int32_t WeekDisplayEn;
    int32_t titlePosition;
    int32_t transparencyValue;  // hidden page field, never sent
    char Title[kTextFieldSize];
};
VX_FIELD_AT(OverlaySettings, apply, 14508);
VX_FIELD_AT(OverlaySettings, Enable, 14512);
VX_FIELD_AT(OverlaySettings, Transparency, 14516);
VX_FIELD_AT(OverlaySettings, timePosition, 14520);
VX_FIELD_AT(OverlaySettings, timeFormat, 14524);
VX_FIELD_AT(OverlaySettings, WeekDisplayEn, 14528);
VX_FIELD_AT(OverlaySettings, titlePosition, 14532);
VX_FIELD_AT(OverlaySettings, transparencyValue, 14536);
VX_FIELD_AT(OverlaySettings, Title, 14540);
VX_RECORD_SIZE(OverlaySettings, 14796);

struct EncodeSettings {
    static constexpr std::size_t kFileOffset = 14796;
    int32_t apply;
    int32_t mainFormat;  // 0 H264, 1 H265, 2 H265+
    int32_t mainResolution;
    int32_t mainRateControl;  // 0 CBR, 1 VBR, 2 CVBR
    int32_t mainInitquant;
    int32_t mainBitRate;
    int32_t mainFrameRate;  // list index: i means i+1 frames per second
    int32_t subFormat;
    int32_t subResolution;
    int32_t subRateControl;
    int32_t subInitquant;
    int32_t subBitRate;
    int32_t subFrameRate;
    int32_t EncodeProfile;
    int32_t WDRMode;
    TimeOfDay WDRStartTime;
    TimeOfDay WDREndTime;
    int32_t DisablePrivateData;  // 0 enabled, 1 disabled
    int32_t H265plus;
    int32_t H265subplus;
};
VX_FIELD_AT(EncodeSettings, apply, 14796);
VX_FIELD_AT(EncodeSettings, mainFormat, 14800);
VX_FIELD_AT(EncodeSettings, mainResolution, 14804);
VX_FIELD_AT(EncodeSettings, mainRateControl, 14808);
VX_FIELD_AT(EncodeSettings, mainInitquant, 14812);
VX_FIELD_AT(EncodeSettings, mainBitRate, 14816);
VX_FIELD_AT(EncodeSettings, mainFrameRate, 14820);
VX_FIELD_AT(EncodeSettings, subFormat, 14824);
VX_FIELD_AT(EncodeSettings, subResolution, 14828);
VX_FIELD_AT(EncodeSettings, subRateControl, 14832);
VX_FIELD_AT(EncodeSettings, subInitquant, 14836);
VX_FIELD_AT(EncodeSettings, subBitRate, 14840);
VX_FIELD_AT(EncodeSettings, subFrameRate, 14844);
VX_FIELD_AT(EncodeSettings, EncodeProfile, 14848);
VX_FIELD_AT(EncodeSettings, WDRMode, 14852);
VX_FIELD_AT(EncodeSettings, WDRStartTime, 14856);
VX_FIELD_AT(EncodeSettings, WDREndTime, 14868);
VX_FIELD_AT(EncodeSettings, DisablePrivateData, 14880);
VX_FIELD_AT(EncodeSettings, H265plus, 14884);
VX_FIELD_AT(EncodeSettings, H265subplus, 14888);
VX_RECORD_SIZE(EncodeSettings, 14892);

struct AudioEncodeSettings {
    static constexpr std::size_t kFileOffset = 14892;
    int32_t apply;
    int32_t Enable;
    int32_t encodeType;        // 0 G.711, 1 AAC
    int32_t sampleRateChoice;  // page value only, never sent
    int32_t bitRateChoice;     // page value only, never sent
};
VX_FIELD_AT(AudioEncodeSettings, apply, 14892);
VX_FIELD_AT(AudioEncodeSettings, Enable, 14896);
VX_FIELD_AT(AudioEncodeSettings, encodeType, 14900);
VX_FIELD_AT(AudioEncodeSettings, sampleRateChoice, 14904);
VX_FIELD_AT(AudioEncodeSettings, bitRateChoice, 14908);
VX_RECORD_SIZE(AudioEncodeSettings, 14912);

struct JpegSettings {
    static constexpr std::size_t kFileOffset = 14912;
    int32_t apply;
    int32_t Enable;
    int32_t Stream;  // 0 sub stream, 1 main stream
    int32_t Quality;
    int32_t Framerate;
};
VX_FIELD_AT(JpegSettings, apply, 14912);
VX_FIELD_AT(JpegSettings, Enable, 14916);
VX_FIELD_AT(JpegSettings, Stream, 14920);
VX_FIELD_AT(JpegSettings, Quality, 14924);
VX_FIELD_AT(JpegSettings, Framerate, 14928);
VX_RECORD_SIZE(JpegSettings, 14932);

struct VolumeSettings {
    static constexpr std::size_t kFileOffset = 14932;
    int32_t apply;
    int32_t captureOn;
    int32_t captureVolume;
    int32_t playOn;
    int32_t playVolume;
};
VX_FIELD_AT(VolumeSettings, apply, 14932);
VX_FIELD_AT(VolumeSettings, captureOn, 14936);
VX_FIELD_AT(VolumeSettings, captureVolume, 14940);
VX_FIELD_AT(VolumeSettings, playOn, 14944);
VX_FIELD_AT(VolumeSettings, playVolume, 14948);
VX_RECORD_SIZE(VolumeSettings, 14952);

// One privacy mask area; area n (1..4) is sent as AreanPosX, AreanPosY, AreanWidth,
// AreanHeight.
struct MaskArea {
    int32_t PosX;
    int32_t PosY;
    int32_t Width;
    int32_t Height;
};
VX_ENTRY_FIELD_AT(MaskArea, PosX, 0);
VX_ENTRY_FIELD_AT(MaskArea, PosY, 4);
VX_ENTRY_FIELD_AT(MaskArea, Width, 8);
VX_ENTRY_FIELD_AT(MaskArea, Height, 12);
static_assert(sizeof(MaskArea) == 16);

struct MaskSettings {
    static constexpr std::size_t kFileOffset = 14952;
    static constexpr int kAreaCount = 4;
    int32_t apply;
    MaskArea areas[kAreaCount];  // area 1 first
};
VX_FIELD_AT(MaskSettings, apply, 14952);
VX_FIELD_AT(MaskSettings, areas[0], 14956);
VX_FIELD_AT(MaskSettings, areas[1], 14972);
VX_FIELD_AT(MaskSettings, areas[2], 14988);
VX_FIELD_AT(MaskSettings, areas[3], 15004);
VX_RECORD_SIZE(MaskSettings, 15020);

// ---- Alarm and system sections ---------------------------------------------------------

// One motion schedule entry; entries 0..7 are Monday..Sunday, then every day.
struct MotionScheduleEntry {
    int32_t enable;
    TimeOfDay start;
    TimeOfDay end;
};
VX_ENTRY_FIELD_AT(MotionScheduleEntry, enable, 0);
VX_ENTRY_FIELD_AT(MotionScheduleEntry, start, 4);
VX_ENTRY_FIELD_AT(MotionScheduleEntry, end, 16);
static_assert(sizeof(MotionScheduleEntry) == 28);

struct MotionSettings {
    static constexpr std::size_t kFileOffset = 15020;
    static constexpr int kCellCount = 400;
    static constexpr int kScheduleCount = 8;
    int32_t apply;
    int32_t Enable;
    int32_t Sensitivity;
    int32_t AlarmThreshold;
    int32_t gridSize;  // area count choice 0..6
    uint8_t cells[kCellCount];  // 1 = marked, row by row from the top left
    int32_t DayNightSwitch;
    TimeOfDay NightStartTime;
    TimeOfDay NightEndTime;
    int32_t NightSensitivity;
    int32_t NightAlarmThreshold;
    MotionScheduleEntry schedule[kScheduleCount];
};
VX_FIELD_AT(MotionSettings, apply, 15020);
VX_FIELD_AT(MotionSettings, Enable, 15024);
VX_FIELD_AT(MotionSettings, Sensitivity, 15028);
VX_FIELD_AT(MotionSettings, AlarmThreshold, 15032);
VX_FIELD_AT(MotionSettings, gridSize, 15036);
VX_FIELD_AT(MotionSettings, cells, 15040);
VX_FIELD_AT(MotionSettings, DayNightSwitch, 15440);
VX_FIELD_AT(MotionSettings, NightStartTime, 15444);
VX_FIELD_AT(MotionSettings, NightEndTime, 15456);
VX_FIELD_AT(MotionSettings, NightSensitivity, 15468);
VX_FIELD_AT(MotionSettings, NightAlarmThreshold, 15472);
VX_FIELD_AT(MotionSettings, schedule, 15476);
VX_FIELD_AT(MotionSettings, schedule[7], 15476 + 7 * 28);
VX_RECORD_SIZE(MotionSettings, 15700);

struct AccountSettings {
    static constexpr std::size_t kFileOffset = 15700;
    int32_t apply;
    char Password[kTextFieldSize];
    char passwordConfirmation[kTextFieldSize];  // page value only, never sent
};
VX_FIELD_AT(AccountSettings, apply, 15700);
VX_FIELD_AT(AccountSettings, Password, 15704);
VX_FIELD_AT(AccountSettings, passwordConfirmation, 15960);
VX_RECORD_SIZE(AccountSettings, 16216);

// The manual device time, six 16-bit values.
struct DeviceTime {
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minute;
    int16_t second;
};
static_assert(sizeof(DeviceTime) == 12);

// A daylight-saving switch: month 0-11, week 0-4 (4 = last), weekday 0-6 (Sunday first).
struct DstRule {
    int32_t month;
    int32_t week;
    int32_t weekday;
    int32_t hour;
    int32_t minute;
    int32_t second;
};
static_assert(sizeof(DstRule) == 24);

struct ClockSettings {
    static constexpr std::size_t kFileOffset = 16216;
    int32_t apply;
    int32_t timeMode;  // 0 NTP, 1 manual, 2 cloud service
    int32_t timeZone;  // index 0-24, GMT offset index - 12 hours
    DeviceTime deviceTime;
    int32_t setTime;
    char ServerIP[kTextFieldSize];
    int32_t ServerPort;
    int32_t RefreshInterval;
    int32_t dstEnable;
    DstRule dstStart;
    DstRule dstEnd;
    int32_t dstDelta;  // 0..3: 30, 60, 90, 120 minutes
};
VX_FIELD_AT(ClockSettings, apply, 16216);
VX_FIELD_AT(ClockSettings, timeMode, 16220);
VX_FIELD_AT(ClockSettings, timeZone, 16224);
VX_FIELD_AT(ClockSettings, deviceTime, 16228);
VX_FIELD_AT(ClockSettings, deviceTime.second, 16238);
VX_FIELD_AT(ClockSettings, setTime, 16240);
VX_FIELD_AT(ClockSettings, ServerIP, 16244);
VX_FIELD_AT(ClockSettings, ServerPort, 16500);
VX_FIELD_AT(ClockSettings, RefreshInterval, 16504);
VX_FIELD_AT(ClockSettings, dstEnable, 16508);
VX_FIELD_AT(ClockSettings, dstStart, 16512);
VX_FIELD_AT(ClockSettings, dstEnd, 16536);
VX_FIELD_AT(ClockSettings, dstDelta, 16560);
VX_RECORD_SIZE(ClockSettings, 16564);

struct MaintainSettings {
    static constexpr std::size_t kFileOffset = 16564;
    int32_t apply;
    int32_t Enable;
    int32_t Day;  // 0 Monday .. 6 Sunday, 7 every day
    TimeOfDay Time;
};
VX_FIELD_AT(MaintainSettings, apply, 16564);
VX_FIELD_AT(MaintainSettings, Enable, 16568);
VX_FIELD_AT(MaintainSettings, Day, 16572);
VX_FIELD_AT(MaintainSettings, Time, 16576);
VX_RECORD_SIZE(MaintainSettings, 16588);

struct LanguageSettings {
    static constexpr std::size_t kFileOffset = 16588;
    int32_t apply;
    int32_t language;  // 0 simplified Chinese, 1 traditional Chinese, 2 English
};
VX_FIELD_AT(LanguageSettings, apply, 16588);
VX_FIELD_AT(LanguageSettings, language, 16592);
VX_RECORD_SIZE(LanguageSettings, 16596);

// The audio/light board: each value is sent only while its check-box field is not 0.
struct HardwareSettings {
    static constexpr std::size_t kFileOffset = 16596;
    int32_t apply;
    int32_t audioInModeOn;
    int32_t AudioInMode;  // 0 Mic, 1 Line-In
    int32_t lightSwitchOn;
    int32_t LightSwitch;  // 0 low, 1 high level
    int32_t lightModeOn;
    int32_t LightMode;  // board type 0..5
    int32_t lightValOn;
    int32_t LightVal;
};
VX_FIELD_AT(HardwareSettings, apply, 16596);
VX_FIELD_AT(HardwareSettings, audioInModeOn, 16600);
VX_FIELD_AT(HardwareSettings, AudioInMode, 16604);
VX_FIELD_AT(HardwareSettings, lightSwitchOn, 16608);
VX_FIELD_AT(HardwareSettings, LightSwitch, 16612);
VX_FIELD_AT(HardwareSettings, lightModeOn, 16616);
VX_FIELD_AT(HardwareSettings, LightMode, 16620);
VX_FIELD_AT(HardwareSettings, lightValOn, 16624);
VX_FIELD_AT(HardwareSettings, LightVal, 16628);
VX_RECORD_SIZE(HardwareSettings, 16632);

// ---- The whole block -------------------------------------------------------------------

struct ConfigSettings {
    static constexpr std::size_t kFileOffset = kSettingsBlockFileOffset;
    AddressAssignSettings assign;
    char productName[kTextFieldSize];        // custom version string
    char spkLightAgingTime[kTextFieldSize];  // minutes as decimal text
    int32_t lockDefaults;                    // the main window's lock-defaults check box
    // One record per editor section, in page order 0..20.
    LanSettings lan;
    P2pSettings p2p;
    FtpAccountSettings ftp;
    MailSettings mail;
    StreamSettings stream;
    PlatformSettings platform;
    PptpAccessSettings pptp;
    Gb28181Settings gb28181;
    CaptureSettings capture;
    OverlaySettings overlay;
    EncodeSettings encode;
    AudioEncodeSettings audioEncode;
    JpegSettings jpeg;
    VolumeSettings volume;
    MaskSettings mask;
    MotionSettings motion;
    AccountSettings account;
    ClockSettings clock;
    MaintainSettings maintain;
    LanguageSettings language;
    HardwareSettings hardware;
};
VX_FIELD_AT(ConfigSettings, assign, AddressAssignSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, productName, 836);
VX_FIELD_AT(ConfigSettings, spkLightAgingTime, 1092);
VX_FIELD_AT(ConfigSettings, lockDefaults, 1348);
VX_FIELD_AT(ConfigSettings, lan, LanSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, p2p, P2pSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, ftp, FtpAccountSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, mail, MailSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, stream, StreamSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, platform, PlatformSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, pptp, PptpAccessSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, gb28181, Gb28181Settings::kFileOffset);
VX_FIELD_AT(ConfigSettings, capture, CaptureSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, overlay, OverlaySettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, encode, EncodeSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, audioEncode, AudioEncodeSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, jpeg, JpegSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, volume, VolumeSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, mask, MaskSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, motion, MotionSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, account, AccountSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, clock, ClockSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, maintain, MaintainSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, language, LanguageSettings::kFileOffset);
VX_FIELD_AT(ConfigSettings, hardware, HardwareSettings::kFileOffset);
// Nested paths, so that a record placed at the wrong offset inside the block shows too.
VX_FIELD_AT(ConfigSettings, ftp.accounts[3].FilePath, 5744 + 772);
VX_FIELD_AT(ConfigSettings, mail.recipients[2].Subject, 9600 + 512);
VX_FIELD_AT(ConfigSettings, mask.areas[3].Height, 15004 + 12);
VX_FIELD_AT(ConfigSettings, hardware.LightVal, 16628);
static_assert(sizeof(ConfigSettings) == kSettingsBlockSize);
static_assert(kSettingsBlockFileOffset + kSettingsBlockSize == 16632, "the records end with the file");
static_assert(std::is_standard_layout_v<ConfigSettings> && std::is_trivially_copyable_v<ConfigSettings>,
              "the block is stored and loaded byte for byte");

// File offsets of every 256-byte text field of the block, in block order. The loader uses
// them to keep the invariant that each text ends inside its field.
std::span<const std::size_t> TextFieldFileOffsets();

// Writes a zero into the last byte of every text field, so that a text read from a foreign
// file never runs past its field. Texts within the 255-byte limit are unchanged.
void TerminateTextFields(ConfigSettings& settings);

} // namespace vx::settings

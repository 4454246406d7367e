#pragma once
// Which reply flag of a device record a configuration command's reply sets. The flags are
// kept in the section order of the configuration transport: Ethernet, cloud platform, FTP,
// SMTP, streaming, platform access, PPTP, GB28181, video capture, time and title, video
// encoding, audio encoding, snapshot, volume, audio/light board, privacy mask, motion
// detection, account, clock, maintenance, device language, product name, speaker/light ageing.

namespace vx::config {

enum class ReplyFlag : int {
    Ethernet = 0,
    CloudPlatform,
    Ftp,
    Smtp,
    Streaming,
    PlatformAccess,
    Pptp,
    Gb28181,
    VideoCapture,
    TimeAndTitle,
    VideoEncoding,
    AudioEncoding,
    Snapshot,
    Volume,
    AudioLightBoard,
    PrivacyMask,
    MotionDetection,
    Account,
    Clock,
    Maintenance,
    DeviceLanguage,
    ProductName,
    SpeakerLightAgeing,
    Count
};

// The flag index for a configuration command code (positive), or -1 when the code is not a
// configuration reply.
int ReplyFlagIndex(int commandCode);

// The command code whose reply sets the flag.
int ReplyFlagCommand(ReplyFlag flag);

} // namespace vx::config

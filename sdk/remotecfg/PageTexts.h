#pragma once
// The library's own texts in its two languages ("zh-cn" and "en-us"), UTF-8.

namespace vx::remotecfg {

enum class Text {
    PageDevice,
    PageNetwork,
    PageOverlay,
    PageLanguage,
    DeviceType,
    SerialNumber,
    MacAddress,
    FirmwareVersion,
    Platform,
    DeviceClock,
    IpAddress,
    SubnetMask,
    Gateway,
    NetworkNote,
    OsdTitle,
    DeviceLanguage,
    LanguageSimplified,
    LanguageTraditional,
    LanguageEnglish,
    Refresh,
    Save,
    Connecting,
    Connected,
    BadCredentials,
    LoginDenied,
    Unreachable,
    ConnectionLost,
    Reading,
    Saving,
    Saved,
    SaveFailed,
    Count
};

const char* PageText(Text id, bool english);

} // namespace vx::remotecfg

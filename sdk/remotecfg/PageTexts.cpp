/*
 * Maps each Text id to its Chinese or English UTF-8 string. The table's row i holds id i, which is
 * checked at compile time so PageText can index the table directly without searching it.
 */
#include "sdk/remotecfg/PageTexts.h"

#include <cstddef>
#include <iterator>

namespace vx::remotecfg {
namespace {

// One row of the table: the id it answers for and its text in each of the two languages.
struct Pair {
    Text id;
    const char* chinese;
    const char* english;
};

constexpr Pair Texts[] = {
    {Text::PageDevice, "设备信息", "Device"},
    {Text::PageNetwork, "网络", "Network"},
    {Text::PageOverlay, "视频叠加", "Overlay"},
    {Text::PageLanguage, "设备语言", "Language"},
    {Text::DeviceType, "设备类型", "Device type"},
    {Text::SerialNumber, "序列号", "Serial number"},
    {Text::MacAddress, "MAC地址", "MAC address"},
    {Text::FirmwareVersion, "固件版本", "Firmware version"},
    {Text::Platform, "硬件平台", "Platform"},
    {Text::DeviceClock, "设备时间", "Device clock"},
    {Text::IpAddress, "IP地址", "IP address"},
    {Text::SubnetMask, "子网掩码", "Subnet mask"},
    {Text::Gateway, "默认网关", "Gateway"},
    {Text::NetworkNote, "网络参数在设备重启后生效", "Network settings take effect when the camera restarts"},
    {Text::OsdTitle, "OSD标题", "OSD title"},
    {Text::DeviceLanguage, "语言", "Language"},
    {Text::LanguageSimplified, "简体中文", "Chinese (Simplified)"},
    {Text::LanguageTraditional, "繁體中文", "Chinese (Traditional)"},
    {Text::LanguageEnglish, "English", "English"},
    {Text::Refresh, "刷新", "Refresh"},
    {Text::Save, "保存", "Save"},
    {Text::Connecting, "正在登录设备...", "Logging in to the camera..."},
    {Text::Connected, "已连接", "Connected"},
    {Text::BadCredentials, "用户名或密码错误", "Wrong user name or password"},
    {Text::LoginDenied, "设备拒绝登录", "The camera refuses logins"},
    {Text::Unreachable, "无法连接设备", "The camera cannot be reached"},
    {Text::ConnectionLost, "与设备的连接已断开，正在重新连接...", "The connection to the camera was lost; reconnecting..."},
    {Text::Reading, "正在读取参数...", "Reading the settings..."},
    {Text::Saving, "正在保存...", "Saving..."},
    {Text::Saved, "保存成功", "Saved"},
    {Text::SaveFailed, "保存失败", "The camera did not take the settings"},
};
// There must be exactly one row per enum value, so an enum value added without a row fails to
// compile.
static_assert(std::size(Texts) == static_cast<size_t>(Text::Count));

// Checks that row i carries id i; for example, two rows swapped make the assertion below fail at
// compile time.
constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < std::size(Texts); ++i)
        if (static_cast<size_t>(Texts[i].id) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(), "the table is indexed by the enum");

} // namespace

// id must be a real text and not Count, because the index is not checked at run time.
const char* PageText(Text id, bool english)
{
    const Pair& pair = Texts[static_cast<size_t>(id)];
    return english ? pair.english : pair.chinese;
}

} // namespace vx::remotecfg

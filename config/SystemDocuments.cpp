// The alarm and system sections (motion detection, account, clock, maintenance, device
// language, audio/light board) and the two documents of the batch device settings (product
// name, speaker/light ageing time).
#include "config/DocumentFields.h"
#include "config/SectionDocuments.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <tinyxml.h>

namespace vx::config {

using vx::settings::ConfigSettings;

namespace {

// Grid size choice to columns x rows; 6 and any other value is one cell.
constexpr int GridColumns[] = {22, 4, 4, 3, 3, 2, 1};
// Indexed together with GridColumns by the grid size choice; both arrays hold GridChoices entries.
constexpr int GridRows[] = {18, 4, 3, 3, 2, 2, 1};
constexpr int GridChoices = 7;
// The cell text is 399 characters whatever the grid, as the cameras expect it.
constexpr int BlockConfigChars = 399;
// Schedule entries 0..7 (Monday..Sunday, every day) to the document's day numbers.
constexpr int MotionDays[] = {1, 2, 3, 4, 5, 6, 0, 7};
// Indexed by the language choice; Choice falls back to "en_us".
constexpr const char* Languages[] = {"zh_cn", "zh_tw", "en_us"};

// Month and week are stored from 0 and sent from 1. For example month 2, week 1, weekday 0 at
// 2:00:00 gives "M03W2D0T02:00:00".
std::string DstText(const vx::settings::DstRule& rule)
{
    char text[96];
    std::snprintf(text, sizeof text, "M%02dW%dD%dT%02d:%02d:%02d", static_cast<int>(static_cast<unsigned>(rule.month) + 1u),
                  static_cast<int>(static_cast<unsigned>(rule.week) + 1u), rule.weekday, rule.hour, rule.minute,
                  rule.second);
    return text;
}

// Minutes from GMT-12:00: index i is sent as i * 60.
int TimeZoneMinutes(int index)
{
    // Example: index 20 is sent as 1200.
    return static_cast<int>(static_cast<unsigned>(index) * 60u);
}

} // namespace

int MotionBlockCount(int gridSize)
{
    // An out-of-range choice uses the last entry, so choice 9 gives 1 << 16 | 1 = 65537.
    const int choice = gridSize >= 0 && gridSize < GridChoices ? gridSize : GridChoices - 1;
    // Example: choice 0 gives 22 << 16 | 18 = 1441810, and choice 3 gives 3 << 16 | 3 = 196611.
    return (GridColumns[choice] << 16) | GridRows[choice];
}

void BuildMotionDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& m = block.motion;
    // Only cells whose value is exactly 1 become '1'; every other value stays '0'.
    std::string cells(BlockConfigChars, '0');
    for (int i = 0; i < BlockConfigChars; ++i)
        if (m.cells[i] == 1)
            cells[i] = '1';
    TiXmlElement root("MotionDetectAlarm");
    SetInt(root, "Enable", m.Enable);
    SetInt(root, "BlockCount", MotionBlockCount(m.gridSize));
    SetText(root, "BlockConfig", cells);
    SetInt(root, "Sensitivity", m.Sensitivity);
    SetInt(root, "AlarmThreshold", m.AlarmThreshold);
    SetInt(root, "NightSensitivity", m.NightSensitivity);
    SetInt(root, "NightAlarmThreshold", m.NightAlarmThreshold);
    SetTime(root, "NightStartTime", m.NightStartTime);
    SetTime(root, "NightEndTime", m.NightEndTime);
    SetInt(root, "DayNightSwitch", m.DayNightSwitch);
    TiXmlElement& list = AddChild(root, "EnableTimeList");
    // Disabled entries add no Workday, so the list can be empty. Entry 6 is sent as day 0 and
    // entry 7 as day 7.
    for (int entry = 0; entry < vx::settings::MotionSettings::kScheduleCount; ++entry) {
        const auto& schedule = m.schedule[entry];
        if (schedule.enable == 0)
            continue;
        TiXmlElement& day = AddChild(list, "Workday");
        SetInt(day, "Day", MotionDays[entry]);
        TiXmlElement& span = AddChild(day, "TimeSpan");
        SetTime(span, "StartTime", schedule.start);
        SetTime(span, "EndTime", schedule.end);
    }
    AddDocument(out, 822, root);
}

void BuildAccountDocument(const ConfigSettings& block, SectionDocuments& out)
{
    TiXmlElement root("UserConfig");
    TiXmlElement& account = AddChild(root, "Account");
    // The user name, group and status are fixed; only the password comes from the record.
    SetText(account, "Username", "admin");
    SetField(account, "Password", block.account.Password);
    SetText(account, "Group", "Administrator");
    SetText(account, "Status", "Enable");
    AddDocument(out, 223, root);
}

void BuildClockDocuments(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& c = block.clock;
    TiXmlElement root("TimeConfig");
    // Mode 0 is NTP, mode 1 is MANUAL, and any other value falls to the last text.
    SetText(root, "TimeMode", c.timeMode == 0 ? "NTP" : c.timeMode == 1 ? "MANUAL" : "QUORVEL");
    SetInt(root, "TimeZone", TimeZoneMinutes(c.timeZone));
    TiXmlElement& ntp = AddChild(root, "NTPConfig");
    SetField(ntp, "ServerIP", c.ServerIP);
    SetInt(ntp, "ServerPort", c.ServerPort);
    SetInt(ntp, "RefreshInterval", c.RefreshInterval);
    // The DST element is left out entirely when DST is off.
    if (c.dstEnable != 0) {
        TiXmlElement& dst = AddChild(root, "DST");
        SetInt(dst, "Enable", c.dstEnable);
        SetText(dst, "StartTime", DstText(c.dstStart));
        SetText(dst, "EndTime", DstText(c.dstEnd));
        // The delta index counts half hours from 0, so index 1 is sent as 60.
        SetInt(dst, "Delta", static_cast<int>((static_cast<unsigned>(c.dstDelta) + 1u) * 30u));
    }
    AddDocument(out, 222, root);

    // The device-time document is appended only for manual mode with "set time" ticked; otherwise
    // the clock yields one document.
    if (c.timeMode != 1 || c.setTime == 0)
        return;
    const auto& t = c.deviceTime;
    char time[64];
    // Printed as "YYYYMMDD HH:MM:SS", with the same zone minutes as the TimeConfig document.
    std::snprintf(time, sizeof time, "%04d%02d%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    TiXmlElement request("REQUEST_PARAM");
    SetText(request, "Time", time);
    SetInt(request, "TimeZone", TimeZoneMinutes(c.timeZone));
    AddDocument(out, 1005, request);
}

void BuildMaintainDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& m = block.maintain;
    TiXmlElement root("MaintainConfig");
    SetInt(root, "Enable", m.Enable);
    SetInt(root, "Day", m.Day);
    SetTime(root, "Time", m.Time);
    AddDocument(out, 228, root);
}

void BuildLanguageDocument(const ConfigSettings& block, SectionDocuments& out)
{
    TiXmlElement root("MiscConfig");
    SetText(root, "Language", Choice(Languages, block.language.language, "en_us"));
    AddDocument(out, 227, root);
}

void BuildHardwareDocument(const ConfigSettings& block, SectionDocuments& out)
{
    const auto& h = block.hardware;
    TiXmlElement root("HardwareConfig");
    // Each value is written only when its own check is on, so with nothing ticked the root is sent
    // with no attributes.
    if (h.audioInModeOn != 0)
        SetInt(root, "AudioInMode", h.AudioInMode);
    if (h.lightSwitchOn != 0)
        SetInt(root, "LightSwitch", h.LightSwitch);
    if (h.lightModeOn != 0)
        SetInt(root, "LightMode", h.LightMode);
    if (h.lightValOn != 0)
        SetInt(root, "LightVal", h.LightVal);
    AddDocument(out, 1200, root);
}

void BuildProductNameDocument(const ConfigSettings& block, SectionDocuments& out)
{
    TiXmlElement root("PRODUCT_NAME");
    // The name text comes from the record field as it stands.
    SetField(root, "Name", block.productName);
    AddDocument(out, 1099, root);
}

void BuildAgeingDocument(const ConfigSettings& block, SectionDocuments& out)
{
    TiXmlElement root("REQUEST_PARAM");
    SetField(root, "SpkLightAgingTime", block.spkLightAgingTime);
    AddDocument(out, 555, root);
}

} // namespace vx::config

/*
 * Builds settings blocks for the configuration tests. FilledSettings value-initialises a fresh
 * block, sets the apply flags and fills the fields one section after another, then returns the
 * block by value, so each caller gets its own copy to change. AcceptableSettings calls
 * FilledSettings and overrides the few values listed below. The inline kLongPassword lets tests
 * compare against the same 255-character text that the account password receives.
 */
#pragma once
// A settings block with every section ticked and every field filled with a distinct value,
// texts with quotes, entities, double-byte characters and a 255-byte password, and the values
// that are never sent set to something recognisable.

#include "platform/CodePage.h"
#include "settings/ConfigSettings.h"

#include <string>

namespace vx::test {

// Declared inline so that every test file including this header shares one definition.
inline const std::string kLongPassword(255, 'p');

inline vx::settings::ConfigSettings FilledSettings()
{
    using vx::platform::CopyToField;
    // The empty braces value-initialise the block, so every field that is not set below is zero.
    vx::settings::ConfigSettings b{};
    // The '<' and '>' here, the '"' in the FTP user name, the '&' and '<' in its password, and the
    // quote in account 3's user name are all characters that XML has to escape.
    CopyToField(b.productName, "QV-3.2<beta>");
    CopyToField(b.spkLightAgingTime, "120");

    b.lan.apply = 1;
    CopyToField(b.lan.IPAddress, "192.168.1.200");
    CopyToField(b.lan.Netmask, "255.255.255.0");
    CopyToField(b.lan.Gateway, "192.168.1.1");
    CopyToField(b.lan.DNS1, "8.8.8.8");
    b.lan.AllNetConnectEnable = 1;
    b.lan.DHCP = 0;
    b.lan.MTU = 1500;

    b.p2p.apply = 1;
    b.p2p.Enable = 1;

    b.ftp.apply = 1;
    // Only FTP accounts 0, 2 and 3 are written. Account 1 stays zeroed, and account 3 gets only a
    // user name and a port.
    auto& a0 = b.ftp.accounts[0];
    CopyToField(a0.ServerIP, "10.0.0.5");
    a0.ServerPort = 21;
    CopyToField(a0.Username, "o\"brien");
    CopyToField(a0.Password, "a&b<c>");
    CopyToField(a0.FilePath, "/alarm");
    auto& a2 = b.ftp.accounts[2];
    CopyToField(a2.ServerIP, "ftp.example");
    a2.ServerPort = 0; // typed as "abc"
    CopyToField(a2.Username, "u");
    CopyToField(a2.Password, "p");
    CopyToField(a2.FilePath, "/cfg");
    CopyToField(b.ftp.accounts[3].Username, "x'y");
    b.ftp.accounts[3].ServerPort = 2121;

    b.mail.apply = 1;
    CopyToField(b.mail.ServerIP, "smtp.example");
    b.mail.ServerPort = 465;
    b.mail.Auth = 1;
    CopyToField(b.mail.Username, "mailer");
    CopyToField(b.mail.Password, "secret");
    // The CONFIRM-… values differ from the passwords beside them, so their text can be told apart
    // from the password if it shows up anywhere.
    CopyToField(b.mail.passwordConfirm, "CONFIRM-SMTP");
    CopyToField(b.mail.FromEmail, "cam@example");
    CopyToField(b.mail.recipients[0].ToEmail, "a@x");
    // The value is written as byte escapes so the field holds these exact bytes whatever the
    // source file's encoding is. Every one of these bytes has its high bit set.
    CopyToField(b.mail.recipients[0].Subject, "\xb8\xe6\xbe\xaf"); // GBK for the word "alarm"

    // This brace list and the later ones fill members in declaration order. Members past the end
    // of a list are zeroed.
    b.stream = {1, 1, 999, 1, 801, 80, 1400};

    b.platform.apply = 1;
    b.platform.Enable = 1;
    CopyToField(b.platform.Server, "plat.example");
    b.platform.Port = 7000;
    CopyToField(b.platform.Username, "pu");
    CopyToField(b.platform.Password, "pp");

    b.pptp.apply = 1;
    b.pptp.Enable = 1;
    CopyToField(b.pptp.Server, "vpn.example");
    CopyToField(b.pptp.Username, "vu");
    CopyToField(b.pptp.Password, "vp");
    b.pptp.MTU = 1460;
    b.pptp.MPPE = 1;

    auto& g = b.gb28181;
    g.apply = 1;
    g.Enable = 1;
    g.DevPort = 5060;
    // ServerID, DevName and AlarmID are 20-character digit strings.
    CopyToField(g.ServerID, "34020000002000000001");
    CopyToField(g.ServerName, "3402000000");
    CopyToField(g.ServerIP, "192.168.1.10");
    g.ServerPort = 5061;
    CopyToField(g.DevName, "34020000001320000001");
    CopyToField(g.DevID, "dev");
    CopyToField(g.Passwd, "12345678");
    CopyToField(g.passwdConfirm, "CONFIRM-GB");
    CopyToField(g.Expires, "3600");
    g.KeepAlive = 60;
    g.KeepAliveNum = 3;
    g.StreamIdx = 1;
    CopyToField(g.AlarmID, "34020000001340000001");

    auto& c = b.capture;
    c.apply = 1;
    // Most capture fields take the next number from 1 to 39, so a value read into the wrong field
    // shows up as a different number. Rotation (90) and DefogValue (-40) break the pattern.
    c.IrcutMode = 1;
    c.IrcutKeepColor = 2;
    c.IrcutSensitivity = 3;
    c.IrcutNightStartTime = {18, 30, 0};
    c.IrcutNightEndTime = {6, 5, 9};
    c.Brightness = 4;
    c.Saturation = 5;
    c.Sharpness = 6;
    c.Contrast = 7;
    c.BackLight = 8;
    c.TVSystem = 9;
    c.DayNight = 10;
    c.Switch2A = 11;
    c.BinningSkip = 12;
    c.HFlip = 13;
    c.VFlip = 14;
    c.Rotation = 90;
    c.PreventOverexposure = 15;
    c.AEStep = 16;
    c.AETolerance = 17;
    c.ExposureMode = 18;
    c.AWBMode = 19;
    c.Mode = 20;
    c.DenoiseMode = 21;
    c.ColorStyleMode = 22;
    c.ldcEnable = 23;
    c.starlightEnable = 24;
    c.IrcutDelayValue = 25;
    c.IrcutLuma = 26;
    c.soft_pr_luma_day_to_night = 27;
    c.SoftPhotoresistanceSensitivity = 28;
    c.ExposureTime = 29;
    c.SemiautoMode = 30;
    c.DaySystemGain = 31;
    c.NightSystemGain = 32;
    c.DenoiseDayStrenth = 33;
    c.DenoiseNightStrenth = 34;
    c.centorX = 35;
    c.centorY = 36;
    c.ratio = 37;
    c.StrenthTarget = 38;
    c.DefogMode = 39;
    c.DefogValue = -40;
    c.DRCStartTime = {1, 2, 3};
    c.DRCEndTime = {23, 59, 59};

    auto& o = b.overlay;
    o.apply = 1;
    o.Enable = 1;
    o.Transparency = 3;
    o.timePosition = 0;
    o.timeFormat = 7;
    o.WeekDisplayEn = 1;
    o.titlePosition = 4;
    o.transparencyValue = 99;
    CopyToField(o.Title, "AB\xc4\xe3");

    auto& e = b.encode;
    e.apply = 1;
    e.mainFormat = 2;
    e.mainResolution = 9;
    e.mainRateControl = 1;
    e.mainInitquant = 50;
    e.mainBitRate = 4096;
    e.mainFrameRate = 19;
    e.subFormat = 0;
    e.subResolution = 12;
    e.subRateControl = 5;
    e.subInitquant = 2;
    e.subBitRate = 512;
    e.subFrameRate = 14;
    e.EncodeProfile = 1;
    e.WDRMode = 2;
    e.WDRStartTime = {6, 30, 0};
    e.WDREndTime = {18, 0, 5};
    e.DisablePrivateData = 1;
    e.H265plus = 1;
    e.H265subplus = 0;

    b.audioEncode = {1, 1, 1, 3, 2};
    b.jpeg = {1, 1, 1, 80, 2};
    b.volume = {1, 1, 70, 1, 55};
    b.mask.apply = 1;
    // Area n receives 4n+1 to 4n+4, so areas 0 to 3 hold the numbers 1 to 16 with no repeat. For
    // example, area 2 is {9, 10, 11, 12}.
    for (int area = 0; area < 4; ++area)
        b.mask.areas[area] = {area * 4 + 1, area * 4 + 2, area * 4 + 3, area * 4 + 4};

    auto& m = b.motion;
    m.apply = 1;
    m.Enable = 1;
    m.Sensitivity = 60;
    m.AlarmThreshold = 40;
    m.gridSize = 2;
    m.cells[0] = 1;
    m.cells[11] = 1;
    m.cells[5] = 2;    // only 1 marks a cell
    m.cells[399] = 1;  // beyond the 399 characters sent
    m.DayNightSwitch = 1;
    m.NightStartTime = {20, 0, 0};
    m.NightEndTime = {6, 0, 0};
    m.NightSensitivity = 70;
    m.NightAlarmThreshold = 30;
    m.schedule[6] = {1, {8, 0, 0}, {17, 30, 0}};
    m.schedule[7] = {1, {0, 0, 0}, {23, 59, 59}};

    b.account.apply = 1;
    CopyToField(b.account.Password, kLongPassword);
    CopyToField(b.account.passwordConfirmation, "CONFIRM-ADMIN");

    auto& k = b.clock;
    k.apply = 1;
    k.timeMode = 1;
    k.timeZone = 20;
    k.deviceTime = {2024, 1, 31, 8, 5, 9};
    k.setTime = 1;
    CopyToField(k.ServerIP, "pool.ntp.org");
    k.ServerPort = 123;
    k.RefreshInterval = 3600;
    k.dstEnable = 1;
    k.dstStart = {2, 1, 0, 2, 0, 0};
    k.dstEnd = {9, 4, 0, 3, 0, 0};
    k.dstDelta = 3;

    b.maintain = {1, 1, 0, {3, 30, 0}};
    b.language = {1, 5};
    b.hardware = {1, 0, 1, 0, 1, 0, 5, 1, 200};
    return b;
}

// The filled block with the values a camera accepts, every section but Ethernet ticked (the
// Ethernet section reboots the camera onto another address).
inline vx::settings::ConfigSettings AcceptableSettings()
{
    // The result is a full copy of the filled block, and only three values are changed after that.
    vx::settings::ConfigSettings block = FilledSettings();
    // The value 40 replaces the filled block's -40.
    block.capture.DefogValue = 40;
    // A short password replaces the 255-character one, and it still contains a quote, an ampersand
    // and an angle bracket.
    vx::platform::CopyToField(block.account.Password, "n3w-pass\"&<");
    block.lan.apply = 0;
    return block;
}

} // namespace vx::test

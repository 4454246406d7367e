// editor_screens DIR: pictures of the configuration editor "其它设置" for the screenshot set:
// every page in turn in Chinese, then five pages in English, on a settings block with
// values in it (offscreen).

#include "config/editor/CMutiTreeCtrl.h"
#include "config/editor/COtherSetDlg.h"
#include "config/editor/EditorPages.h"
#include "platform/CodePage.h"
#include "resources/StringTables.h"
#include "settings/ConfigDefaults.h"
#include "settings/SettingsFile.h"
#include "tests/support/RecordedPrompts.h"
#include "tests/screens/ScreenWalk.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace vx;
using config::editor::COtherSetDlg;

namespace {

// The network records as a user fills them: addresses, accounts, the PPTP and GB28181 access
// enabled.
void FillNetworkRecords(settings::ConfigSettings& b)
{
    using platform::CopyToField;
    using platform::Utf8ToAnsi;
    // Each value goes in through CopyToField; the literals here are plain ASCII, while the Chinese
    // texts further down pass through Utf8ToAnsi first.
    CopyToField(b.lan.IPAddress, "192.168.1.64");
    CopyToField(b.lan.Netmask, "255.255.255.0");
    CopyToField(b.lan.Gateway, "192.168.1.1");
    CopyToField(b.lan.DNS1, "114.114.114.114");
    b.lan.MTU = 1500;
    b.p2p.Enable = 1;
    // Account i gets paths[i], so the four FTP records differ only in their file path; the loop
    // bound of 4 matches the four paths.
    const char* paths[] = {"/alarm", "/log", "/config", "/upgrade"};
    for (int i = 0; i < 4; ++i) {
        CopyToField(b.ftp.accounts[i].ServerIP, "192.168.1.200");
        b.ftp.accounts[i].ServerPort = 21;
        CopyToField(b.ftp.accounts[i].Username, "camera");
        CopyToField(b.ftp.accounts[i].Password, "ftp-pass");
        CopyToField(b.ftp.accounts[i].FilePath, paths[i]);
    }
    CopyToField(b.mail.ServerIP, "smtp.example.com");
    b.mail.ServerPort = 465;
    b.mail.Auth = 1;
    CopyToField(b.mail.Username, "camera@example.com");
    CopyToField(b.mail.Password, "mail-pass");
    CopyToField(b.mail.passwordConfirm, "mail-pass");
    // The Chinese sender name and subjects are converted from UTF-8 with Utf8ToAnsi before
    // CopyToField stores them.
    CopyToField(b.mail.FromEmail, Utf8ToAnsi("前门摄像机"));
    for (int i = 0; i < 3; ++i) {
        CopyToField(b.mail.recipients[i].ToEmail, "guard@example.com");
        CopyToField(b.mail.recipients[i].CcEmail, "office@example.com");
        CopyToField(b.mail.recipients[i].Subject, Utf8ToAnsi("前门告警"));
    }
    b.stream.VideoPort = 554;
    b.stream.RTPOverRTSP = 1;
    b.stream.PTZPort = 801;
    b.stream.WEBPort = 80;
    b.stream.RTPPacketSize = 1400;
    CopyToField(b.platform.Server, "access.example.com");
    b.platform.Port = 7000;
    b.pptp.Enable = 1;
    CopyToField(b.pptp.Server, "vpn.example.com");
    CopyToField(b.pptp.Username, "vpn-user");
    CopyToField(b.pptp.Password, "vpn-pass");
    b.gb28181.Enable = 1;
    b.gb28181.DevPort = 5060;
    CopyToField(b.gb28181.ServerID, "34020000002000000001");
    CopyToField(b.gb28181.ServerName, "3402000000");
    CopyToField(b.gb28181.ServerIP, "192.168.1.250");
    b.gb28181.ServerPort = 5060;
    CopyToField(b.gb28181.DevName, "34020000001320000001");
    CopyToField(b.gb28181.DevID, "34020000001320000001");
    // Expires is stored as text, unlike the numeric KeepAlive and KeepAliveNum that follow.
    CopyToField(b.gb28181.Expires, "3600");
    b.gb28181.KeepAlive = 60;
    b.gb28181.KeepAliveNum = 3;
    CopyToField(b.gb28181.AlarmID, "34020000001340000001");
}

// A block a user has worked on: some sections ticked, values on the system pages, a marked
// motion area.
void FillBlock(settings::ConfigSettings& b)
{
    // ApplyFlag yields an assignable flag per page number; eleven pages start ticked: 0 to 6, 15,
    // 17, 18 and 20.
    for (int page : {0, 1, 2, 3, 4, 5, 6, 15, 17, 18, 20})
        config::editor::ApplyFlag(b, page) = 1;
    b.motion.Enable = 1;
    b.motion.Sensitivity = 60;
    b.motion.AlarmThreshold = 30;
    b.motion.gridSize = 0;
    // The marked area is indexed as row * 22 + column. Rows 4 to 11 and columns 6 to 14 give 8 × 9
    // = 72 cells, from 4*22+6 = 94 up to 11*22+14 = 256.
    for (int row = 4; row < 12; ++row)
        for (int column = 6; column < 15; ++column)
            b.motion.cells[row * 22 + column] = 1;
    b.motion.NightStartTime = {19, 0, 0};
    b.motion.NightEndTime = {6, 30, 0};
    b.motion.schedule[7] = {1, {8, 0, 0}, {18, 0, 0}};
    b.clock.timeMode = 1;
    b.clock.timeZone = 20;
    b.clock.deviceTime = {2026, 12, 13, 9, 30, 0};
    b.clock.setTime = 1;
    b.clock.dstEnable = 1;
    b.clock.dstStart = {2, 4, 0, 2, 0, 0};
    b.clock.dstEnd = {9, 4, 0, 3, 0, 0};
    b.clock.dstDelta = 1;
    b.maintain.Enable = 1;
    b.maintain.Day = 7;
    b.maintain.Time = {3, 0, 0};
    b.hardware.lightModeOn = 1;
    b.hardware.LightMode = 1;
    b.hardware.lightValOn = 1;
    b.hardware.LightVal = 80;
    // Media pages: every dependent row of the capture page open (its fullest state), the
    // encoding page's WDR period, sound, snapshots and one mask area.
    settings::ApplyDefaultButtonValues(b.capture);
    b.capture.ExposureMode = 1;
    b.capture.ldcEnable = 1;
    b.capture.DenoiseMode = 2;
    b.capture.Mode = 2;
    b.capture.DefogMode = 1;
    b.capture.DefogValue = 120;
    b.capture.Rotation = 90;
    b.overlay.Enable = 1;
    b.overlay.timePosition = 1;
    b.overlay.titlePosition = 3;
    // The title is converted from UTF-16 to the ANSI code page before it is copied into the field.
    platform::CopyToField(b.overlay.Title, platform::WideToAnsi(u"南门^Gate 2"));
    b.encode.WDRMode = 2;
    b.encode.WDRStartTime = {20, 0, 0};
    b.encode.WDREndTime = {6, 0, 0};
    b.encode.mainInitquant = 50;
    b.encode.mainBitRate = 4096;
    b.encode.subInitquant = 50;
    b.encode.subBitRate = 512;
    b.audioEncode.Enable = 1;
    b.audioEncode.encodeType = 1;
    b.jpeg.Enable = 1;
    b.jpeg.Quality = 80;
    b.jpeg.Framerate = 1;
    b.volume.captureOn = 1;
    b.volume.captureVolume = 70;
    b.mask.areas[0] = {10, 20, 160, 90};
    FillNetworkRecords(b);
}

// Shows each listed page by selecting its tree item and waits up to 5000 ms of wall time for the
// page widget to become visible. It then saves the editor as editor-page-NN-language.png, so page
// 7 in "en" gives editor-page-07-en.png.
bool ShootPages(COtherSetDlg& editor, const QString& out, std::initializer_list<int> pages, const char* language)
{
    bool ok = true;
    for (int page : pages) {
        editor.tree()->setCurrentItem(editor.tree()->pageItem(page));
        screens::RunUntil([&] { return editor.page(page)->isVisible(); }, 5000);
        // One more pass of the event loop handles events posted while the page was being shown,
        // before the grab.
        QCoreApplication::processEvents();
        char name[64];
        std::snprintf(name, sizeof name, "editor-page-%02d-%s.png", page, language);
        // Save is called before the &&, so a failed picture does not stop the later pages; ok only
        // records that one failed.
        ok = screens::Save(&editor, out, name) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; 1 means a failed module load or a failed picture.
    if (argc != 2) {
        std::fprintf(stderr, "usage: editor_screens DIR\n");
        return 2;
    }
    // This is set before QApplication is built, because the platform plugin is chosen while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    // The settings file sits in a temporary directory that is removed when main returns. The block
    // is filled in memory only, and both editors below work on this same file object and prompts.
    settings::SettingsFile file(home.path().toStdString());
    FillBlock(file.settings());
    test::RecordedPrompts prompts;

    auto editor = std::make_unique<COtherSetDlg>(file, prompts);
    editor->ReloadPages();
    editor->OpenEditor();
    editor->RefreshTreeChecks();
    // All 21 pages, 0 to 20, are shot in Chinese.
    bool ok = ShootPages(*editor, out, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, "zh");
    // The Chinese editor is destroyed before the English module is loaded, and the second editor
    // is built only after the load succeeds.
    editor.reset();

    const std::string module = QCoreApplication::applicationDirPath().toStdString() + "/" + res::EnglishModuleFile;
    // When the module cannot be loaded the program ends with 1, with the Chinese pictures already
    // on disk.
    if (!res::LoadEnglishModule(module)) {
        std::fprintf(stderr, "editor_screens: cannot load %s\n", module.c_str());
        return 1;
    }
    editor = std::make_unique<COtherSetDlg>(file, prompts);
    editor->ReloadPages();
    editor->OpenEditor();
    editor->RefreshTreeChecks();
    // Nine pages are shot in English. Their result joins the Chinese one, so a failure in either
    // walk gives exit code 1.
    ok = ShootPages(*editor, out, {2, 3, 4, 7, 8, 10, 15, 17, 20}, "en") && ok;
    return ok ? 0 : 1;
}

// batch_screens DIR: the three device-setting dialogs ("OSD修改" also with "禁用" chosen,
// "版本号定制", "喇叭灯光老化时间设置"), the list after "设定OSD"'s "执行修改", and the list after
// an audio upload (an MP3 converted and sent to every camera), from a scripted walk against the
// in-process simulator (offscreen).

#include "core/ToolCore.h"
#include "batch/ui/CCustomVersionDlg.h"
#include "batch/ui/COSDSetDlg.h"
#include "batch/ui/CSpkLightAgingTimeSetDlg.h"
#include "camsim/LabFleets.h"
#include "platform/CodePage.h"
#include "resources/MainDialogIds.h"
#include "support/TestMedia.h"
#include "tests/screens/LabWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace vx;

using screens::RunUntil;
using screens::Save;

namespace {

// Shows a dialog over the window, takes its picture and closes it.
bool SaveDialog(QDialog& dialog, const QString& out, const char* name)
{
    dialog.show();
    QCoreApplication::processEvents();
    const bool saved = Save(&dialog, out, name);
    dialog.close();
    return saved;
}

bool ControlsBack(app::CVexmundDlg& window)
{
    return window.control<QWidget>(ctl::SearchDevices)->isEnabled();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: batch_screens DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    screens::LabWindow lab("batch_screens", camsim::NumberedLabFleet(5), 0.2);
    if (!lab.ready())
        return 1;
    bool ok = true;
    app::CVexmundDlg* window = &lab.window();
    access::RecordingPrompts& prompts = lab.prompts();
    std::string error;

    // The dialogs, filled with prepared values.
    settings::SettingsFile& file = window->core().settingsFile();
    settings::OverlaySettings& overlay = file.settings().overlay;
    overlay.apply = 1;
    overlay.Enable = 1;
    overlay.Transparency = 1;
    overlay.timePosition = 1;
    overlay.timeFormat = 0;
    overlay.WeekDisplayEn = 1;
    overlay.titlePosition = 3;
    platform::CopyToField(overlay.Title, platform::Utf8ToAnsi("北门^仓库 2"));
    platform::CopyToField(file.settings().productName, "VX-IPC-2K");
    platform::CopyToField(file.settings().spkLightAgingTime, "120");
    {
        batch::COSDSetDlg osd(file, prompts, window);
        ok = SaveDialog(osd, out, "osd-dialog.png") && ok;
        osd.displayCombo()->setCurrentIndex(0);
        ok = SaveDialog(osd, out, "osd-dialog-disabled.png") && ok;
        osd.displayCombo()->setCurrentIndex(1);
    }
    {
        batch::CCustomVersionDlg version(file, prompts, window);
        ok = SaveDialog(version, out, "custom-version-dialog.png") && ok;
    }
    {
        batch::CSpkLightAgingTimeSetDlg ageing(file, prompts, window);
        ok = SaveDialog(ageing, out, "ageing-dialog.png") && ok;
    }

    // "执行修改" beside "设定OSD" for every camera: each row ends with the overlay's outcome.
    QTest::mouseClick(window->control<QAbstractButton>(ctl::TickAllButton), Qt::LeftButton);
    QTest::mouseClick(window->control<QAbstractButton>(ctl::ExecuteOsd), Qt::LeftButton);
    ok = ok && RunUntil([&] { return ControlsBack(*window); }, 120000) && Save(window, out, "list-after-osd.png");

    // An audio prompt (MP3) uploaded to every camera: the list once the upload timer ended.
    test::TestMediaSpec spec;
    spec.seconds = 1.0;
    const QString mp3 = QDir(lab.home()).filePath(QStringLiteral("门铃提示.mp3"));
    if (!test::WriteTestMedia(mp3.toStdString(), spec, error)) {
        std::fprintf(stderr, "batch_screens: %s\n", error.c_str());
        ok = false;
    }
    window->control<QComboBox>(ctl::UploadType)->setCurrentIndex(1);
    window->control<QLineEdit>(ctl::UploadFile)->setText(mp3);
    QTest::mouseClick(window->control<QAbstractButton>(ctl::StartUpload), Qt::LeftButton);
    ok = ok && RunUntil([&] { return !ControlsBack(*window); }, 10000) &&
         RunUntil([&] { return ControlsBack(*window); }, 120000) && Save(window, out, "list-after-audio-upload.png");

    return ok ? 0 : 1;
}

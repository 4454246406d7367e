// upgrade_screens DIR: the list during a one-key firmware upgrade (progress percentages) and
// after it, from a scripted walk against the in-process simulator (offscreen).

#include "access/HeadlessWindowPort.h"
#include "app/CVexmundDlg.h"
#include "core/IniSettings.h"
#include "core/ToolCore.h"
#include "camsim/LabFleets.h"
#include "camsim/Simulator.h"
#include "firmware/FmwPackageWriter.h"
#include "platform/Clock.h"
#include "platform/NetGuard.h"
#include "resources/MainDialogIds.h"
#include "tests/screens/ScreenWalk.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <functional>

using namespace vx;

using screens::RunUntil;
using screens::Save;


int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: upgrade_screens DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    platform::SetNetGuardLoopbackOnly(true);
    platform::SetTimeScale(0.2);
    QTemporaryDir home;

    // A package for the lab cameras' platform, large enough for its progress to be seen.
    firmware::FmwPackageWriter writer;
    // The type and text codes go into the package as given. The image holds 24 << 20 = 25,165,824
    // bytes of value 9, which keeps the upload long enough to show percentages.
    writer.setType(3);
    writer.addText(1, "vexmund");
    writer.addText(4, "IPC_HI3516EV300_V2.0.0.1_X");
    writer.addImage(0x10, std::vector<uint8_t>(24 << 20, 9));
    const auto package = writer.build();
    const std::string file = home.path().toStdString() + "/fw.bin";
    // The walk ends with 1 when build returns nothing or the write fails.
    if (!package || !std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(package->data()),
                                                                 static_cast<std::streamsize>(package->size()))) {
        std::fprintf(stderr, "upgrade_screens: cannot write the package\n");
        return 1;
    }

    // A fleet of six numbered lab cameras fills the list.
    camsim::Simulator sim(camsim::NumberedLabFleet(6));
    std::string error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "upgrade_screens: simulator: %s\n", error.c_str());
        return 1;
    }
    qputenv("VEXMUND_LAB", QByteArray::fromStdString(sim.labAddress()));

    core::IniSettings settings;
    access::RecordingPrompts prompts;
    auto window = std::make_unique<app::CVexmundDlg>(settings, home.path().toStdString(), &prompts);
    QSignalSpy settled(window.get(), &app::CVexmundDlg::firstSearchSettled);
    window->show();
    // If the first search never settles, ok stays false and the later waits and saves are skipped
    // by &&, but the clicks below still run.
    bool ok = RunUntil([&] { return settled.count() > 0; }, 120000);

    // Ticks every row, chooses the second adapter entry, fills in the package path and starts the
    // one-key upgrade.
    QTest::mouseClick(window->control<QAbstractButton>(ctl::TickAllButton), Qt::LeftButton);
    window->control<QComboBox>(ctl::AdapterChoice)->setCurrentIndex(1);
    window->control<QLineEdit>(ctl::UpgradeFile)->setText(QString::fromStdString(file));
    QTest::mouseClick(window->control<QAbstractButton>(ctl::UpgradeOneFile), Qt::LeftButton);

    // Statuses are read from column 3 of the core's device table rather than from the widget.
    discovery::DeviceTable& table = window->core().table();
    const QString uploading = res::LoadText(ids::UploadingFile);
    // Waits up to 120000 ms for a row whose status starts with the uploading text and ends in a
    // percentage other than 0. A status ending in "10%" passes, because it does not end in " 0%";
    // one ending in " 0%" does not.
    ok = ok && RunUntil([&] {
        for (int row = 0; row < table.RowCount(); ++row) {
            const QString status = table.GetCellText(row, 3);
            if (status.startsWith(uploading) && status.endsWith(QLatin1Char('%')) && !status.endsWith(QStringLiteral(" 0%")))
                return true;
        }
        return false;
    }, 120000) && Save(window.get(), out, "list-during-upgrade.png");
    // The re-enabled search button marks the end of the command; this wait allows up to 300000 ms.
    ok = ok && RunUntil([&] { return window->control<QWidget>(ctl::SearchDevices)->isEnabled(); }, 300000) &&
         Save(window.get(), out, "list-after-upgrade.png");

    // The window is closed and destroyed before the simulator stops.
    window->close();
    window.reset();
    sim.stop();
    return ok ? 0 : 1;
}

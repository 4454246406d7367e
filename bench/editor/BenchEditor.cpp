// The configuration editor's responsiveness, offscreen: the start-up cost the hidden editor
// adds to the main window (creating its 21 pages and reloading them from the block), the
// time from a click on "配置其他参数" until the editor has painted, and the worst switch from
// one page to another through the tree until the new page has painted.
#include "bench/BenchReport.h"
#include "config/editor/CConfigPage.h"
#include "config/editor/CMutiTreeCtrl.h"
#include "config/editor/COtherSetDlg.h"
#include "config/editor/EditorPages.h"
#include "platform/NetGuard.h"
#include "tests/support/RecordedPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vx;
using config::editor::COtherSetDlg;

namespace {

// Notes the paint events a widget receives.
class PaintProbe final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until `probe` saw a paint (and the loop is idle again); false after 10 s.
bool WaitForPaint(PaintProbe& probe)
{
    QElapsedTimer limit;
    limit.start();
    while (!probe.painted) {
        if (limit.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
}

double Ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::SetNetGuardLoopbackOnly(true);
    QApplication app(argc, argv);
    QTemporaryDir directory;
    settings::SettingsFile file(directory.path().toStdString());
    if (file.SaveSettings() != settings::kSettingsSaved) {
        std::printf("cannot write %s\n", file.filePath().c_str());
        return 1;
    }
    test::RecordedPrompts prompts;

    // The main window stand-in, shown first, so that fonts and the style are loaded as they
    // are when the real window creates the editor.
    QWidget window;
    window.resize(1000, 700);
    auto* button = new QPushButton(res::LoadText(ids::ConfigureOther), &window);
    new QComboBox(&window);
    window.show();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    auto* editor = new COtherSetDlg(file, prompts, &window);
    editor->ReloadPages();
    const double startupMs = Ms(timer);
    QObject::connect(button, &QPushButton::clicked, editor, &COtherSetDlg::OpenEditor);

    PaintProbe opened;
    editor->page(0)->installEventFilter(&opened);
    timer.restart();
    QTest::mouseClick(button, Qt::LeftButton);
    if (!WaitForPaint(opened)) {
        std::printf("the editor never painted\n");
        return 1;
    }
    const double openMs = Ms(timer);

    double worstSwitchMs = 0;
    int worstPage = 0;
    for (int round = 0; round < 2; ++round)
        for (int number = 0; number < config::editor::kPageCount; ++number) {
            const int target = round == 0 ? (number + 1) % config::editor::kPageCount : number;
            PaintProbe painted;
            editor->page(target)->installEventFilter(&painted);
            timer.restart();
            editor->tree()->setCurrentItem(editor->tree()->pageItem(target));
            if (!WaitForPaint(painted)) {
                std::printf("page %d never painted\n", target);
                return 1;
            }
            const double ms = Ms(timer);
            editor->page(target)->removeEventFilter(&painted);
            if (ms > worstSwitchMs) {
                worstSwitchMs = ms;
                worstPage = target;
            }
        }

    bench::ReportFigure("start-up cost of the hidden editor (21 pages created and reloaded)", startupMs, " ms",
                        bench::Goal::AtMost, 150);
    bench::ReportFigure("\"配置其他参数\" to the painted editor", openMs, " ms", bench::Goal::AtMost, 100);
    char what[96];
    std::snprintf(what, sizeof what, "worst page switch through the tree (page %d)", worstPage);
    bench::ReportFigure(what, worstSwitchMs, " ms", bench::Goal::AtMost, 100);
    delete editor;
    return 0;
}

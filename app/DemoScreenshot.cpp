/*
 * Arms the screenshot only when the variable is set and not empty: on each firstSearchSettled the
 * target's folder is created, the window's picture saved as PNG, a failed write reported on
 * stderr, and the window closed even then.
 */
#include "app/DemoScreenshot.h"

#include "app/CVexmundDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace vx::app {

void ArmDemoScreenshot(CVexmundDlg& window)
{
    const char* path = std::getenv("VEXMUND_DEMO_SCREENSHOT");
    if (!path || !*path)
        return;
    const QString target = QString::fromLocal8Bit(path);
    auto shoot = [&window, target] {
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!window.grab().save(target, "PNG"))
            std::fprintf(stderr, "demo: cannot write %s\n", target.toLocal8Bit().constData());
        window.close();
    };
    QObject::connect(&window, &CVexmundDlg::firstSearchSettled, &window, shoot);
}

} // namespace vx::app

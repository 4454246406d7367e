#pragma once
// What the screenshot walks share: running the event loop until a state is reached, and
// writing a widget's picture.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace vx::screens {

inline bool RunUntil(const std::function<bool()>& condition, int wallMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > wallMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline bool Save(QWidget* widget, const QString& directory, const char* name)
{
    const QString path = directory + QLatin1Char('/') + QLatin1String(name);
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace vx::screens

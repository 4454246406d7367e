/*
 * Shows the window and waits in a local loop for finished, whose code is returned; the connection
 * is dropped afterwards, so a later finish touches no stale locals.
 */
#include "app/MainWindowLoop.h"

#include <QDialog>
#include <QEventLoop>

namespace vx::app {

int RunMainWindow(QDialog& window)
{
    QEventLoop loop;
    int result = QDialog::Rejected;
    const QMetaObject::Connection ended = QObject::connect(&window, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    window.show();
    loop.exec();
    QObject::disconnect(ended);
    return result;
}

} // namespace vx::app

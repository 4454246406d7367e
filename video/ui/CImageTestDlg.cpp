/*
 * Runs the image test in a frameless, modal, black dialog that covers the parent's screen, or the
 * primary screen, or 1280×720 when neither is known. A VideoSurface fills the dialog and the
 * version bar sits on top of it. The constructor builds the runner with the surface's target and a
 * callback that hands each version string to the bar through a queued call. The runner starts on
 * the first show only, and is stopped in done() and again in the destructor.
 */
#include "video/ui/CImageTestDlg.h"

#include "platform/QueuedCall.h"
#include "video/ui/CImageTestShowVersionDlg.h"
#include "video/ui/VideoSurface.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace vx::video {

CImageTestDlg::CImageTestDlg(ImageTestDevices& devices, ImageTestSetup setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 720));
    m_surface = new VideoSurface(this);
    m_surface->setGeometry(rect());
    m_versionBar = new CImageTestShowVersionDlg(this);
    // The surface was created first, so without raise() it would paint over the bar.
    m_versionBar->raise();
    // The play thread names the version; the bar takes it on its own thread. The runner stops
    // before the bar goes, and a call still queued then dies with the bar.
    CImageTestShowVersionDlg* bar = m_versionBar;
    m_runner = std::make_unique<ImageTestRunner>(devices, std::move(setup), m_surface->target(),
                                                 [bar](const std::string& version) {
                                                     // The text is converted on the calling thread, so
                                                     // the queued call captures its own QString.
                                                     const QString text = QString::fromLocal8Bit(version);
                                                     vx::platform::InvokeQueued(bar, [bar, text] { bar->setText(text); });
                                                 });
}

// This body runs before QDialog's destructor deletes the child widgets, so the runner is stopped
// while the bar still exists. It also covers a dialog destroyed without done().
CImageTestDlg::~CImageTestDlg() { m_runner->stop(); }

void CImageTestDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show, for example after a restore, must not start the runner a second time.
    if (!m_started) {
        m_started = true;
        m_runner->start();
    }
}

void CImageTestDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The children are placed by hand, not by a layout, so every resize must place them again.
    m_surface->setGeometry(rect());
    m_versionBar->placeOverParent();
}

void CImageTestDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting these keys keeps QDialog from rejecting the dialog or pressing a default
        // button, so only a double click ends the test.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CImageTestDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    accept();
}

void CImageTestDlg::done(int result)
{
    // The runner is stopped before exec() returns, and StartImageTest reads the runner's settings
    // after exec() returns.
    m_runner->stop();
    QDialog::done(result);
}

} // namespace vx::video

#include "video/ui/WatchVideo.h"

#include "access/DeviceAccess.h"
#include "video/PortNumbers.h"
#include "video/ui/VideoSurface.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace vx::video {

WatchVideo::WatchVideo(vx::access::DeviceAccess& access, DevicePtr device, bool mainStream, QWidget* parent)
    : QDialog(parent)
    , m_access(access)
    , m_device(std::move(device))
    , m_kind(mainStream ? StreamKind::Main : StreamKind::Sub)
    , m_view(access.logins(), m_device, m_kind, m_owner)
{
    setModal(true);
    setWindowTitle(vx::res::LoadText(vx::ids::SingleViewTitle));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    m_surface = new VideoSurface(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    resize(704, 576);
    m_owner.target = m_surface->target();
    m_owner.allocatePort = RandomSingleViewPort;
    // The view opens its camera's sound but stays silent: only the image test is heard.
    m_owner.withAudio = true;
}

WatchVideo::~WatchVideo() = default;

void WatchVideo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        QMetaObject::invokeMethod(this, [this] { m_view.start(); }, Qt::QueuedConnection);
    }
}

// Full screen is a window state, not a change of the window's flags: changing the flags of a
// shown window hides it, and hiding a dialog ends its exec(), which would close the view. The
// geometry is set as well, for a display without a window manager to apply the state.
void WatchVideo::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_fullScreen = !m_fullScreen;
    if (m_fullScreen) {
        m_normalGeometry = geometry();
        showFullScreen();
        if (const QScreen* shown = screen())
            setGeometry(shown->geometry());
    } else {
        showNormal();
        setGeometry(m_normalGeometry);
    }
    event->accept();
}

void WatchVideo::done(int result)
{
    // The window goes once the view's worker has stopped the stream and its pause is over; a
    // second close meanwhile changes nothing.
    if (m_closing)
        return;
    m_closing = true;
    m_view.stop([this, result] {
        QMetaObject::invokeMethod(this, [this, result] { QDialog::done(result); }, Qt::QueuedConnection);
    });
}

} // namespace vx::video

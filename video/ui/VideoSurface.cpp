#include "video/ui/VideoSurface.h"

#include "platform/QueuedCall.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace vx::video {

VideoSurface::VideoSurface(QWidget* parent)
    : QWidget(parent)
    , m_target(vx::player::VideoTarget::create())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Called on a decoding thread: only posts; the picture is taken on this widget's thread.
    m_target->setListener([this] { vx::platform::InvokeQueued(this, [this] { takePicture(); }); });
}

VideoSurface::~VideoSurface()
{
    // After this no decoding thread calls the listener; wake-ups already posted die with the
    // widget.
    m_target->setListener(nullptr);
}

void VideoSurface::takePicture()
{
    m_picture = m_target->take();
    update();
}

QRect VideoSurface::pictureRect() const
{
    const QRect inner = rect().adjusted(m_pictureMargin, m_pictureMargin, -m_pictureMargin, -m_pictureMargin);
    return inner.isValid() ? inner : QRect(rect().topLeft(), QSize(0, 0));
}

void VideoSurface::setPictureMargin(int pixels)
{
    m_pictureMargin = std::max(0, pixels);
    const QSize size = pictureRect().size();
    const qreal ratio = devicePixelRatioF();
    m_target->setSize(static_cast<int>(size.width() * ratio), static_cast<int>(size.height() * ratio));
    update();
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    const QSize size = pictureRect().size();
    const qreal ratio = devicePixelRatioF();
    m_target->setSize(static_cast<int>(size.width() * ratio), static_cast<int>(size.height() * ratio));
    QWidget::resizeEvent(event);
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture) {
        const QImage image(m_picture->pixels.data(), m_picture->width, m_picture->height, m_picture->stride,
                           QImage::Format_RGB32);
        // Pictures come at the picture area's size; one from before a resize is stretched once.
        painter.drawImage(pictureRect(), image);
        if (m_picture->sequence != m_lastSequence) {
            m_lastSequence = m_picture->sequence;
            ++m_painted;
            if (m_observer)
                m_observer(*m_picture);
        }
    }
    paintOverlay(painter);
}

void VideoSurface::paintOverlay(QPainter&) {}

} // namespace vx::video

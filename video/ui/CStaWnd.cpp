#include "video/ui/CStaWnd.h"

#include <QPainter>

namespace vx::video {

CStaWnd::CStaWnd(QWidget* parent)
    : VideoSurface(parent)
{
    setProperty("controlId", ControlId);
    // The picture lies inside the frame: a frame over its edge would cut the top of the
    // camera's address line.
    setPictureMargin(FrameWidth);
}

QColor CStaWnd::frameColour() const
{
    if (!m_device)
        return {};
    switch (m_device->result.load()) {
    case CommandResult::Success:
        return QColor(0, 255, 0);
    case CommandResult::Failure:
        return QColor(255, 0, 0);
    case CommandResult::Pending:
        break;
    }
    return {};
}

void CStaWnd::paintOverlay(QPainter& painter)
{
    const QColor colour = frameColour();
    if (!colour.isValid())
        return;
    // A 5-pixel pen centred 2.5 pixels inside the edges covers the outermost 5 pixels: the
    // picture's margin.
    painter.setPen(QPen(colour, FrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const double half = FrameWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

} // namespace vx::video

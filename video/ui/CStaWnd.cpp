#include "video/ui/CStaWnd.h"

#include <QPainter>

namespace vx::video {

CStaWnd::CStaWnd(QWidget* parent)
    : VideoSurface(parent)
{
    setProperty("controlId", ControlId);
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
    // A 5-pixel pen centred 2 pixels inside the edges covers the outermost 5 pixels.
    painter.setPen(QPen(colour, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
}

} // namespace vx::video

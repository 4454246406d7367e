/*
 * Draws the application icon with QPainter at 16, 32, 48 and 64 pixels and gathers the four
 * pixmaps in one QIcon, so each size is drawn on its own rather than scaled.
 */
#include "resources/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace vx::res {
namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate is a fraction of the size, so the shapes keep their proportions; at 32
    // pixels the tile's corner radius is 32 * 0.18 = 5.76.
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1e, 0x5a, 0xa8));
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    p.setBrush(QColor(0xf0, 0xf0, 0xf0));
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.3, s * 0.62, s * 0.42), s * 0.06, s * 0.06);
    QPolygonF lensHood;
    lensHood << QPointF(s * 0.74, s * 0.42) << QPointF(s * 0.9, s * 0.32) << QPointF(s * 0.9, s * 0.7)
             << QPointF(s * 0.74, s * 0.6);
    p.drawPolygon(lensHood);
    p.setBrush(QColor(0x1e, 0x5a, 0xa8));
    p.drawEllipse(QPointF(s * 0.43, s * 0.51), s * 0.13, s * 0.13);
    p.setBrush(QColor(0xe0, 0x30, 0x30));
    p.drawEllipse(QPointF(s * 0.2, s * 0.38), s * 0.035, s * 0.035);
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace vx::res

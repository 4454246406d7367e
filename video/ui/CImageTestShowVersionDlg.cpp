/*
 * Paints one line of text over the parent's bottom Height pixels, first as a shadow offset by 2
 * pixels and then in white. setText trims the text and schedules a repaint; placeOverParent must
 * be called again after every resize of the parent.
 */
#include "video/ui/CImageTestShowVersionDlg.h"

#include <QPainter>

namespace vx::video {

CImageTestShowVersionDlg::CImageTestShowVersionDlg(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // a double click reaches the test window
    setAutoFillBackground(false);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(30);
    setFont(font);
    placeOverParent();
}

void CImageTestShowVersionDlg::setText(const QString& text)
{
    // For a text of 300 characters, only the first 255 are kept.
    m_text = text.left(MaxChars);
    update();
}

void CImageTestShowVersionDlg::placeOverParent()
{
    if (const QWidget* window = parentWidget())
        setGeometry(0, window->height() - Height, window->width(), Height);
}

void CImageTestShowVersionDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box(10, 5, width() - 10, height() - 5);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    // A dark shadow keeps the white text readable over light pictures.
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(box.translated(2, 2), flags, m_text);
    painter.setPen(Qt::white);
    painter.drawText(box, flags, m_text);
}

} // namespace vx::video

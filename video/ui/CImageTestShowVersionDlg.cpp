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
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 5, width() - 10, height() - 5), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
}

} // namespace vx::video

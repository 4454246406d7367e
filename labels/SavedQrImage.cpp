#include "labels/SavedQrImage.h"

#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace vx::labels {

QString CloudIdCaption(std::string_view cloudId)
{
    return res::LoadText(ids::CloudIdCaption) + QString::fromStdU16String(platform::AnsiToWide(cloudId));
}

QFont SavedCaptionFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

GreyImage MakeSavedQrImage(const GreyImage& qrImage, const QString& caption)
{
    GreyImage saved = ScaleNearest(qrImage, kSavedQrSide);
    if (saved.empty())
        return saved;

    // The caption is drawn black on white into a mask first; only its glyph pixels reach the
    // image. It is centred by its width in the font it is drawn in.
    QImage mask(kSavedQrSide, kSavedQrSide, QImage::Format_Grayscale8);
    mask.fill(Qt::white);
    {
        QPainter painter(&mask);
        const QFont font = SavedCaptionFont();
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetrics metrics(font, &mask);
        const int width = metrics.horizontalAdvance(caption);
        const QRect line(kSavedQrSide / 2 - width / 2, kSavedQrSide - metrics.height(), width, metrics.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, caption);
    }
    const uint8_t red = NearestGreyLevel(255, 0, 0);
    for (int y = 0; y < kSavedQrSide; ++y) {
        const uchar* maskRow = mask.constScanLine(y);
        for (int x = 0; x < kSavedQrSide; ++x) {
            if (maskRow[x] < 128)
                saved.at(x, y) = red;
        }
    }
    return saved;
}

}  // namespace vx::labels

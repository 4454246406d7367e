#pragma once
// A device label as a page: its texts (LabelContent), size, copies, font and QR image, drawn
// onto any paged device (a printer, a PDF writer). The page is the label's size, 40 x 30 mm by
// default, and is drawn in tenths of a millimetre. The QR code is the 150-unit square at the
// right margin (20 units, as on the left), 50 units from the top: (230, 50) to (380, 200) on a
// 40 x 30 label. The lines lie in bands of 30 units from y = 60, starting at x = 20, beside the
// code and never over it (LabelLayout.h): font 13 x the font size value in tenths of a point,
// reduced where needed but never below 6 pt. Qt Gui only: the station runner writes labels
// with it without a window; the label dialog prints it through ReportPrint (labels/ui).

#include "labels/GreyImage.h"
#include "labels/LabelContent.h"
#include "labels/LabelLayout.h"

#include <QPageLayout>
#include <QRect>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace vx::labels {

class LabelPage {
public:
    explicit LabelPage(const LabelDevice& device);
    virtual ~LabelPage();

    LabelContent& content() { return m_content; }
    const LabelContent& content() const { return m_content; }

    int widthMm() const { return m_widthMm; }
    int heightMm() const { return m_heightMm; }
    int copies() const { return m_copies; }
    const QString& fontSize() const { return m_fontSize; }
    const QString& fontFace() const { return m_fontFace; }
    const LabelFlags& flags() const { return m_flags; }
    const GreyImage& qrImage() const { return m_qrImage; }

    void setFlags(const LabelFlags& flags) { m_flags = flags; }
    void setQrImage(const GreyImage& image) { m_qrImage = image; }

    // The label's page without margins; landscape when the label is wider than high.
    QPageLayout pageLayout() const;
    // Draws every copy on `device`, whose page layout is already the label's. False when the
    // device cannot be opened (an unwritable file) or fails to finish.
    bool drawCopies(QPagedPaintDevice& device) const;
    // Sets the label's page on `device`, then draws every copy.
    bool paintOn(QPagedPaintDevice& device) const;

    // Draws one page's lines and code, in tenths of a millimetre.
    void paintPage(QPainter& painter) const;
    // Where the lines and the code go on the page, in tenths of a millimetre.
    LabelLayout layout() const;
    QRect codeSquare() const;

private:
    LabelContent m_content;
    int m_widthMm = 40;
    int m_heightMm = 30;
    int m_copies = 1;
    QString m_fontSize = QStringLiteral("50");
    QString m_fontFace = QStringLiteral("宋体");
    LabelFlags m_flags;
    GreyImage m_qrImage;
};

}  // namespace vx::labels

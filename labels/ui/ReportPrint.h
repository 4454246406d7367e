#pragma once
// The print job of a device label: its texts (LabelContent), size, copies, font and QR image.
// Printing sets a 40 x 30 mm page on the chosen printer (manual feed where the printer offers
// it) and draws in tenths of a millimetre. The QR code is the 150-unit square at the right
// margin (20 units, as on the left), 50 units from the top: (230, 50) to (380, 200) on a
// 40 x 30 label. The lines lie in bands of 30 units from y = 60, starting at x = 20, beside the
// code and never over it (LabelLayout.h): font 13 x the font size value in tenths of a point,
// reduced where needed but never below 6 pt.

#include "labels/GreyImage.h"
#include "labels/LabelContent.h"
#include "labels/LabelLayout.h"

#include <QRect>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace vx::labels {

class PrinterChooser;

class ReportPrint {
public:
    explicit ReportPrint(const LabelDevice& device);
    virtual ~ReportPrint();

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

    enum class Outcome { Printed, Cancelled, Failed };
    // Asks for the printer, sets up the label page and prints.
    Outcome print(PrinterChooser& chooser, QWidget* parent);
    // Sets the label page on an already chosen printer and prints every copy. False when the
    // printer cannot be opened.
    bool printOn(QPrinter& printer) const;

    // Draws one page's lines and code, in tenths of a millimetre.
    void paintPage(QPainter& painter) const;
    // Where the lines and the code go on the page, in tenths of a millimetre.
    LabelLayout layout() const;
    QRect codeSquare() const;

private:
    void preparePage(QPrinter& printer) const;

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

/*
 * Implements the label dialog. The constructor builds the group boxes, edits and show boxes, wires
 * them to the ReportPrint job, and encodes the device's label QR code once. Each toggle or text
 * change writes into m_flags or the job's content and calls updateWidgets, which enables edits by
 * their boxes and repaints the preview surface. paintPreview lays out the current lines with the
 * same LayOutLabelLines that printing uses, but in client pixels at the screen's DPI. onPrint
 * copies the flags and image into the job and prints it.
 */
#include "labels/ui/CDlgReportPrintPreview.h"

#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/LabelPainting.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <functional>

namespace vx::labels {
namespace {

using res::LoadText;

// The settings box ends at x 488 (188 + 300), leaving an 8-pixel margin on the right.
constexpr int kClientWidth = 496;

// The preview is painted on a transparent surface above the "标签预览" group box, whose frame
// would otherwise shade it. The surface sits at the client origin, so it paints in client
// coordinates.
class PreviewSurface final : public QWidget {
public:
    // The callback runs on every paint and reaches into the dialog. As a child of the dialog, the
    // surface is destroyed with it.
    PreviewSurface(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {
        // The surface covers client pixels from the origin to just past the label's frame. Without
        // this attribute it would take clicks meant for what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};
// The settings box ends at y 232 (4 + 228), leaving 8 pixels below.
constexpr int kClientHeight = 240;

QLabel* AddLabel(QWidget* parent, uint32_t textId, int x, int y)
{
    auto* label = new QLabel(LoadText(textId), parent);
    label->setGeometry(x, y, 80, 22);
    return label;
}

QLineEdit* AddEdit(QWidget* parent, int x, int y)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, 118, 22);
    // Edits start disabled; updateWidgets later enables each one from its show box's flag.
    edit->setEnabled(false);
    return edit;
}

QCheckBox* AddShowBox(QWidget* parent, int x, int y)
{
    auto* box = new QCheckBox(LoadText(ids::LabelShowBox), parent);
    box->setGeometry(x, y, 80, 22);
    return box;
}

}  // namespace

CDlgReportPrintPreview::CDlgReportPrintPreview(const LabelDevice& device, platform::UserPrompts& prompts,
                                               PrinterChooser& printers, QWidget* parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_printers(printers)
    , m_job(device)
{
    setWindowTitle(LoadText(ids::LabelPrintTitle));
    setFixedSize(kClientWidth, kClientHeight);
    buildControls();
    connectRules();
    // A device without a cloud ID gets no code. The preview and the printed label then show text
    // only.
    if (!device.cloudId.empty()) {
        m_qrImage = MakeDeviceQrImage(LabelQrText(device.cloudId, device.password));
        if (m_qrImage.empty())
            m_prompts.showMessage(LoadText(ids::QrEncodeFailed), LoadText(ids::AppTitle));
    }
    // Sets the edits' enabled states from the initial flags before the dialog is shown.
    updateWidgets();
}

int CDlgReportPrintPreview::openForDevice(const LabelDevice* device, platform::UserPrompts& prompts,
                                          PrinterChooser& printers, QWidget* parent)
{
    if (device == nullptr) {
        prompts.showMessage(LoadText(ids::SelectPrintDevice), LoadText(ids::AppTitle));
        return -1;
    }
    if (IsRecorder(*device)) {
        prompts.showMessage(LoadText(ids::RecorderUnsupported), LoadText(ids::AppTitle));
        return -1;
    }
    // The dialog lives on the stack for the duration of the modal exec loop, and the result is
    // returned after it closes.
    CDlgReportPrintPreview dialog(*device, prompts, printers, parent);
    return dialog.exec();
}

void CDlgReportPrintPreview::buildControls()
{
    auto* preview = new QGroupBox(LoadText(ids::GroupLabelPreview), this);
    preview->setGeometry(8, 4, 172, 132);
    auto* surface = new PreviewSurface(this, [this](QPainter& painter) { paintPreview(painter); });
    // kLabelArea's right and bottom are 159 and 124, so the surface is 161 x 126. That just covers
    // the 1-pixel frame paintPreview draws at x 160 and y 125.
    surface->setGeometry(0, 0, kLabelArea.right() + 2, kLabelArea.bottom() + 2);
    auto* settings = new QGroupBox(LoadText(ids::GroupLabelSettings), this);
    settings->setGeometry(188, 4, 300, 228);
    auto* account = new QGroupBox(LoadText(ids::GroupDefaultAccount), this);
    account->setGeometry(196, 138, 284, 86);
    // Group boxes stay below the controls they frame.
    preview->lower();
    settings->lower();
    surface->raise();

    AddLabel(this, ids::LabelDeviceModel, 198, 26);
    m_modelEdit = AddEdit(this, 282, 26);
    m_modelBox = AddShowBox(this, 406, 26);
    AddLabel(this, ids::LabelDefaultIp, 198, 54);
    m_ipEdit = AddEdit(this, 282, 54);
    m_ipBox = AddShowBox(this, 406, 54);
    AddLabel(this, ids::CloudIdCaption, 198, 82);
    m_cloudIdBox = AddShowBox(this, 406, 82);
    AddLabel(this, ids::LabelAppNameCaption, 198, 110);
    m_appNameBox = AddShowBox(this, 406, 110);
    AddLabel(this, ids::LabelAccountUser, 206, 162);
    m_userEdit = AddEdit(this, 260, 162);
    AddLabel(this, ids::LabelAccountPassword, 206, 192);
    m_passwordEdit = AddEdit(this, 260, 192);
    m_accountBox = AddShowBox(this, 396, 176);

    m_print = new QPushButton(LoadText(ids::PrintButton), this);
    m_print->setGeometry(44, 150, 100, 30);
    // Enter prints.
    m_print->setDefault(true);
    // updateWidgets repaints through m_surface, so this must be set before the constructor's
    // updateWidgets call.
    m_surface = surface;
}

void CDlgReportPrintPreview::connectRules()
{
    connect(m_modelBox, &QCheckBox::toggled, this, [this](bool on) {
        m_flags.model = on;
        updateWidgets();
    });
    connect(m_modelEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_job.content().setModel(text);
        updateWidgets();
    });
    connect(m_ipBox, &QCheckBox::toggled, this, [this](bool on) {
        m_flags.ip = on;
        // Every toggle, on or off, copies the address edit's current text into the label content.
        m_job.content().setIp(m_ipEdit->text());
        updateWidgets();
    });
    connect(m_ipEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_job.content().setIp(text);
        updateWidgets();
    });
    connect(m_cloudIdBox, &QCheckBox::toggled, this, [this](bool on) {
        m_flags.cloudId = on;
        m_job.content().takeCloudId();
        updateWidgets();
    });
    connect(m_accountBox, &QCheckBox::toggled, this, [this](bool on) {
        m_flags.account = on;
        // When the box toggles, the stored account is cleared only if the user name is empty; a
        // typed user name keeps the pair.
        if (m_userEdit->text().isEmpty())
            m_job.content().setAccount(QString(), QString());
        updateWidgets();
    });
    connect(m_userEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The user edit stores both fields, reading the password edit's text, while the password
        // edit stores only the password.
        m_job.content().setAccount(text, m_passwordEdit->text());
        updateWidgets();
    });
    connect(m_passwordEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_job.content().setPassword(text);
        updateWidgets();
    });
    connect(m_appNameBox, &QCheckBox::toggled, this, [this](bool on) {
        m_flags.appName = on;
        updateWidgets();
    });
    connect(m_print, &QPushButton::clicked, this, &CDlgReportPrintPreview::onPrint);
}

void CDlgReportPrintPreview::updateWidgets()
{
    m_modelEdit->setEnabled(m_flags.model);
    m_ipEdit->setEnabled(m_flags.ip);
    m_userEdit->setEnabled(m_flags.account);
    m_passwordEdit->setEnabled(m_flags.account);
    // update() schedules a repaint of the surface rather than painting immediately.
    m_surface->update();
}

QStringList CDlgReportPrintPreview::previewLines() const
{
    return m_job.content().lines(m_flags);
}

LabelLayout CDlgReportPrintPreview::previewLayout() const
{
    LabelFrame frame;
    frame.label = kLabelArea;
    // The code area counts only when there is an image. kQrArea is 50 x 50 at (110, 50), flush
    // with the label's right edge at x 159.
    frame.code = m_qrImage.empty() ? QRect() : kQrArea;
    // Text starts 10 pixels inside the label, at x 30.
    frame.textLeft = kLabelArea.left() + 10;
    frame.firstTop = kFirstLineTop;
    frame.bandHeight = kLineHeight;
    frame.codeGap = kCodeGap;
    // The largest size follows the job's font size at the screen's vertical DPI. Printing uses
    // 13/10 of the same value at 254 units per inch instead.
    frame.largestPixels = PixelsForPoints(FontSizeValue(m_job.fontSize()), logicalDpiY());
    frame.smallestPixels = LeastPixelsForPoints(kSmallestPoints, logicalDpiY());
    return LayOutLabelLines(previewLines(), frame, LabelTextWidth(m_job.fontFace()));
}

void CDlgReportPrintPreview::paintPreview(QPainter& painter) const
{
    // A 1-pixel dark frame is drawn first, and the light label is filled inside it.
    painter.fillRect(kLabelArea.adjusted(-1, -1, 1, 1), QColor(25, 25, 25));
    painter.fillRect(kLabelArea, QColor(220, 220, 220));
    // Lines are drawn before the code image, so the image paints over any text that reaches it.
    DrawLabelLines(painter, previewLayout(), m_job.fontFace());
    DrawGreyImage(painter, m_qrImage, kQrArea);
}

void CDlgReportPrintPreview::onPrint()
{
    // The content is updated live by the edits, but flags and image reach the job only here, at
    // print time.
    m_job.setFlags(m_flags);
    m_job.setQrImage(m_qrImage);
    // A cancelled print dialog shows no message; only a failed print does.
    if (m_job.print(m_printers, this) == ReportPrint::Outcome::Failed)
        m_prompts.showMessage(LoadText(ids::PrintFailed), LoadText(ids::AppTitle));
}

}  // namespace vx::labels

/*
 * Implements the device QR dialog. showForDevice stores the cloud ID and builds the code image.
 * paintEvent draws that image with its cloud ID caption centred underneath. The browse and
 * download buttons pick a path and write a captioned copy of the image. The image is the shared
 * state: showForDevice replaces it, discardAndHide clears it on close or Escape, and painting and
 * saving both read it, so an empty image paints no code. Messages and file choices go through
 * UserPrompts.
 */
#include "labels/ui/CCloudIDDlg.h"

#include "labels/DeviceQrImage.h"
#include "labels/DeviceQrLinks.h"
#include "labels/GreyImageFile.h"
#include "labels/LabelPainting.h"
#include "labels/SavedQrImage.h"
#include "platform/CodePage.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace vx::labels {
namespace {

using res::LoadText;

// The client area holds the code (up to y 286), its caption line and one row of controls.
constexpr int kClientWidth = 436;
// The control row starts 32 pixels below the code's bottom edge at y 286, which leaves room for
// the caption. The client height leaves 34 pixels from there for the 28-pixel buttons.
constexpr int kControlsTop = 318;
constexpr int kClientHeight = 352;

// A cloud ID proposed as a file name: separators and control characters would name another
// folder or an impossible file.
QString FileNameFrom(const QString& text)
{
    QString name = text;
    // Each slash, backslash or character below 0x20 (tab, newline and so on) becomes '_'. For
    // example, AB/CD\E becomes AB_CD_E.
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return name;
}

}  // namespace

CCloudIDDlg::CCloudIDDlg(platform::UserPrompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_path(new QLineEdit(this))
    , m_browse(new QPushButton(LoadText(ids::Browse), this))
    , m_download(new QPushButton(LoadText(ids::Download), this))
{
    setWindowTitle(LoadText(ids::QrDialogTitle));
    setFixedSize(kClientWidth, kClientHeight);
    auto* label = new QLabel(LoadText(ids::SavePathLabel), this);
    label->setGeometry(10, kControlsTop + 4, 86, 20);
    m_path->setGeometry(98, kControlsTop + 2, 190, 24);
    m_path->setReadOnly(true);
    m_browse->setGeometry(294, kControlsTop, 64, 28);
    m_download->setGeometry(362, kControlsTop, 64, 28);
    m_download->setAutoDefault(false);
    m_browse->setAutoDefault(false);
    connect(m_browse, &QPushButton::clicked, this, &CCloudIDDlg::onBrowse);
    connect(m_download, &QPushButton::clicked, this, &CCloudIDDlg::onDownload);
}

bool CCloudIDDlg::showForDevice(const LabelDevice& device)
{
    if (IsRecorder(device)) {
        m_prompts.showMessage(LoadText(ids::RecorderUnsupported), LoadText(ids::AppTitle));
        return false;
    }
    if (device.cloudId.empty())
        return false;
    show();
    // A path chosen for the previous device does not carry over to this one.
    m_path->clear();
    // The dialog is centred on the available area of its screen. When it has no screen, its
    // position is left unchanged.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    raise();

    m_cloudId = device.cloudId;
    GreyImage image = MakeDeviceQrImage(DeviceDialogQrText(device.cloudId, device.password));
    // A code that cannot be made must not leave another camera's code under this one's caption.
    m_qrImage = std::move(image);
    if (m_qrImage.empty())
        m_prompts.showMessage(LoadText(ids::QrEncodeFailed), LoadText(ids::AppTitle));
    // Repaints with the new code, or with no code at all when encoding failed.
    update();
    return true;
}

QString CCloudIDDlg::caption() const
{
    return CloudIdCaption(m_cloudId);
}

void CCloudIDDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_qrImage.empty())
        return;
    QPainter painter(this);
    // The code is scaled into the 256-pixel square at (90, 30). The caption's top sits at the
    // square's bottom, y 286, and its left edge is 215 minus half its width. For example, a
    // 120-pixel caption spans x 155 to 275.
    DrawGreyImage(painter, m_qrImage, QRect(kImageLeft, kImageTop, kImageSide, kImageSide));
    const QString text = caption();
    // The text is measured with the dialog's font, which the painter also starts with, so the
    // centring matches the drawn text.
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(kCaptionCentreX - width / 2, kImageTop + kImageSide, width, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CCloudIDDlg::onBrowse()
{
    // The stored ID is in ANSI bytes. It is converted to UTF-16 before being proposed as the file
    // name.
    const QString cloudId = QString::fromStdU16String(platform::AnsiToWide(m_cloudId));
    QString path = m_prompts.chooseSaveFile(LoadText(ids::SaveAsTitle), FileNameFrom(cloudId),
                                            LoadText(ids::SaveImageFilter));
    // A cancelled file dialog keeps whatever path was already in the edit.
    if (path.isEmpty())
        return;
    // The file dialog's default extension: a name typed without one is saved as a bitmap.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");
    m_path->setText(path);
}

void CCloudIDDlg::onDownload()
{
    // The saved copy is built before the path check, but nothing is written without a path. The
    // file format is chosen from the encoded local path.
    const GreyImage saved = MakeSavedQrImage(m_qrImage, caption());
    const QString path = m_path->text();
    if (path.isEmpty()) {
        m_prompts.showMessage(LoadText(ids::ChooseSavePath), LoadText(ids::AppTitle));
        return;
    }
    // encodeName gives the path in the file system's 8-bit encoding, which the std::string writer
    // expects.
    const std::string localPath = QFile::encodeName(path).toStdString();
    std::string error;
    switch (WriteGreyImageFile(localPath, ChooseImageFileFormat(localPath), saved, &error)) {
    case SaveImageResult::Written:
        // The signal carries the path as shown in the edit, not the encoded form.
        emit imageSaved(path);
        return;
    case SaveImageResult::NoFormat:
        m_prompts.showMessage(LoadText(ids::ImageFormatUnknown) + QLatin1Char('\n') + path, LoadText(ids::AppTitle));
        return;
    case SaveImageResult::Failed:
        m_prompts.showMessage(LoadText(ids::ImageSaveFailed) + QLatin1Char('\n') + path + QLatin1Char('\n') +
                                  QString::fromLocal8Bit(error.c_str()),
                              LoadText(ids::AppTitle));
        return;
    }
}

void CCloudIDDlg::discardAndHide()
{
    // Dropping the image on every hide means a hidden dialog holds no camera's code.
    m_qrImage = {};
    hide();
}

void CCloudIDDlg::closeEvent(QCloseEvent* event)
{
    discardAndHide();
    event->accept();
}

void CCloudIDDlg::reject()
{
    discardAndHide();
    // Escape hides the dialog and drops the image just as closing the window does, then lets
    // QDialog set the rejected result.
    QDialog::reject();
}

}  // namespace vx::labels

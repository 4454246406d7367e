#pragma once
// The device QR code dialog ("设备二维码"): shows the QR code that leads the companion app to a
// camera and saves it, with the cloud ID under it, as a BMP, GIF, JPEG, PNG or TIFF file.
// The main window creates it hidden and calls showForDevice from the device list's menu entry
// "查看设备二维码"; closing only hides it and drops the image.

#include "labels/GreyImage.h"
#include "labels/LabelDevice.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace vx::platform {
class UserPrompts;
}

namespace vx::labels {

class CCloudIDDlg final : public QDialog {
    Q_OBJECT
public:
    // Where the code is painted (client pixels) and where its caption is centred.
    static constexpr int kImageLeft = 90;
    static constexpr int kImageTop = 30;
    static constexpr int kImageSide = 256;
    static constexpr int kCaptionCentreX = 215;

    explicit CCloudIDDlg(platform::UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows the code of `device`. A recorder gets the message "设备为NVR，不支持该功能！" and a
    // camera without cloud ID nothing; both return false and leave the dialog as it was.
    bool showForDevice(const LabelDevice& device);

    const GreyImage& qrImage() const { return m_qrImage; }
    QString caption() const;
    QLineEdit* pathEdit() const { return m_path; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* downloadButton() const { return m_download; }

signals:
    void imageSaved(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void onBrowse();
    void onDownload();
    void discardAndHide();

    platform::UserPrompts& m_prompts;
    std::string m_cloudId;
    GreyImage m_qrImage;
    QLineEdit* m_path;
    QPushButton* m_browse;
    QPushButton* m_download;
};

}  // namespace vx::labels

#pragma once
// The label dialog ("打印标签"): the user chooses which lines the label shows, edits the model,
// address and account, sees a preview, and prints through ReportPrint. The main window's button
// "标签打印" calls openForDevice.

#include "labels/LabelContent.h"
#include "labels/LabelLayout.h"
#include "labels/ui/ReportPrint.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPainter;
class QPushButton;

namespace vx::platform {
class UserPrompts;
}

namespace vx::labels {

class PrinterChooser;

class CDlgReportPrintPreview final : public QDialog {
    Q_OBJECT
public:
    // The preview, in client pixels.
    static constexpr QRect kLabelArea{20, 25, 140, 100};
    static constexpr QRect kQrArea{110, 50, 50, 50};
    static constexpr int kFirstLineTop = 45;
    static constexpr int kLineHeight = 13;
    // Lines keep this far from the code, and are never drawn smaller than 6 pt.
    static constexpr int kCodeGap = 3;
    static constexpr double kSmallestPoints = 6.0;

    CDlgReportPrintPreview(const LabelDevice& device, platform::UserPrompts& prompts, PrinterChooser& printers,
                           QWidget* parent = nullptr);

    // The main window's "标签打印": `device` is the first selected row's camera, or null when no
    // row is selected ("请先选择打印设备"). A recorder gets "设备为NVR，不支持该功能！". Otherwise
    // the dialog runs modally; returns its exec() result, or -1 when it did not open.
    static int openForDevice(const LabelDevice* device, platform::UserPrompts& prompts, PrinterChooser& printers,
                             QWidget* parent);

    const ReportPrint& job() const { return m_job; }
    const LabelFlags& flags() const { return m_flags; }
    const GreyImage& qrImage() const { return m_qrImage; }
    // The lines the preview shows now, and where it draws them (client pixels).
    QStringList previewLines() const;
    LabelLayout previewLayout() const;

    QCheckBox* modelBox() const { return m_modelBox; }
    QCheckBox* ipBox() const { return m_ipBox; }
    QCheckBox* cloudIdBox() const { return m_cloudIdBox; }
    QCheckBox* appNameBox() const { return m_appNameBox; }
    QCheckBox* accountBox() const { return m_accountBox; }
    QLineEdit* modelEdit() const { return m_modelEdit; }
    QLineEdit* ipEdit() const { return m_ipEdit; }
    QLineEdit* userEdit() const { return m_userEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QPushButton* printButton() const { return m_print; }

private:
    void buildControls();
    void connectRules();
    // Enabled states follow the boxes; the preview follows the texts and flags.
    void updateWidgets();
    void onPrint();
    void paintPreview(QPainter& painter) const;

    platform::UserPrompts& m_prompts;
    PrinterChooser& m_printers;
    ReportPrint m_job;
    LabelFlags m_flags;
    GreyImage m_qrImage;

    QCheckBox* m_modelBox = nullptr;
    QCheckBox* m_ipBox = nullptr;
    QCheckBox* m_cloudIdBox = nullptr;
    QCheckBox* m_appNameBox = nullptr;
    QCheckBox* m_accountBox = nullptr;
    QLineEdit* m_modelEdit = nullptr;
    QLineEdit* m_ipEdit = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_print = nullptr;
    QWidget* m_surface = nullptr;
};

}  // namespace vx::labels

#pragma once
// The address assignment dialog ("设置IP"): the assignment mode (two exclusive check boxes),
// the network adapter and the start address, mask and gateway. Every change is copied at
// once into the settings block; "确定" saves the settings file and hides the dialog, "取消"
// only hides it (the changes already copied stay). Created hidden with the main window and
// shown by "设定IP" centred over it.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vx::discovery {
class AdapterList;
}
namespace vx::settings {
class SettingsFile;
}

namespace vx::batch {

class CSettingIPDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int StartAddressModeId = 1059;
    static constexpr int FixedAddressModeId = 1039;
    static constexpr int AdapterComboId = 1221;
    static constexpr int AddressFieldId = 1212;
    static constexpr int MaskFieldId = 1213;
    static constexpr int GatewayFieldId = 1214;

    // `refreshAdapters` re-reads the adapters into `adapters` (run each time the dialog opens).
    CSettingIPDlg(vx::settings::SettingsFile& settingsFile, const vx::discovery::AdapterList& adapters,
                  std::function<void()> refreshAdapters, QWidget* parent = nullptr);

    // Fills the controls and shows the dialog centred on the parent window.
    void showCentred();

    QCheckBox* startAddressMode() const { return m_startMode; }
    QCheckBox* fixedAddressMode() const { return m_fixedMode; }
    QComboBox* adapterCombo() const { return m_adapter; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* maskField() const { return m_mask; }
    QLineEdit* gatewayField() const { return m_gateway; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The widest an adapter's name is shown, in pixels; longer names lose their middle.
    static constexpr int kAdapterNameWidth = 360;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The box's tooltip: the whole name of the chosen adapter.
    void showAdapterTip();
    void fillControls();
    void showSettingsInFields();
    void onModeClicked(QCheckBox* box, int mode, bool checked);
    void onAdapterChosen(int index);
    void onOk();

    vx::settings::SettingsFile& m_settingsFile;
    const vx::discovery::AdapterList& m_adapters;
    std::function<void()> m_refreshAdapters;
    QCheckBox* m_startMode;
    QCheckBox* m_fixedMode;
    QComboBox* m_adapter;
    QLineEdit* m_address;
    QLineEdit* m_mask;
    QLineEdit* m_gateway;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_filling = false;
    bool m_filledForShow = false; // showCentred filled the controls for the show under way
};

} // namespace vx::batch

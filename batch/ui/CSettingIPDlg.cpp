/*
 * Builds the address assignment dialog and keeps its controls in step with the assign section of
 * the settings block: each edit or click writes into the section at once, and fillControls
 * re-reads the adapters and loads the section into the controls each time the dialog is shown.
 * m_filling keeps that loading from being treated as the user's choice of adapter. m_filledForShow
 * lets showCentred fill the controls before sizing without showEvent filling them a second time.
 * Choosing an adapter copies its address, mask and gateway into the section and saves the file.
 */
#include "batch/ui/CSettingIPDlg.h"

#include "batch/SettingTexts.h"
#include "discovery/AdapterList.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace vx::batch {
namespace {

using vx::res::LoadText;

// Dotted IPv4 text, accepted while it is being typed (each part 0 to 255).
QValidator* Ipv4Validator(QObject* parent)
{
    // One octet: 250-255, 200-249, 100-199, or 0-99 without a leading zero, so 255 and 7 pass
    // while 256 and 07 do not.
    const QString part = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    // Up to three octets, each followed by a dot, then an optional octet, so partial text such as
    // "192.168." is accepted while typing and a field may be left with an incomplete address.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(%1\\.){0,3}%1?$").arg(part)), parent);
}

} // namespace

CSettingIPDlg::CSettingIPDlg(vx::settings::SettingsFile& settingsFile, const vx::discovery::AdapterList& adapters,
                             std::function<void()> refreshAdapters, QWidget* parent)
    : QDialog(parent)
    , m_settingsFile(settingsFile)
    , m_adapters(adapters)
    , m_refreshAdapters(std::move(refreshAdapters))
    , m_startMode(new QCheckBox(LoadText(ids::StartAddressMode), this))
    , m_fixedMode(new QCheckBox(LoadText(ids::FixedAddressMode), this))
    , m_adapter(new QComboBox(this))
    , m_address(new QLineEdit(this))
    , m_mask(new QLineEdit(this))
    , m_gateway(new QLineEdit(this))
    , m_ok(new QPushButton(LoadText(ids::Ok), this))
    , m_cancel(new QPushButton(LoadText(ids::Cancel), this))
{
    setWindowTitle(LoadText(ids::SetIpTitle));
    m_adapter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each validator is parented to its own field and is deleted with it.
    for (QLineEdit* field : {m_address, m_mask, m_gateway})
        field->setValidator(Ipv4Validator(field));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_startMode, 0, 0, 1, 2);
    grid->addWidget(m_fixedMode, 0, 2, 1, 2);
    grid->addWidget(new QLabel(LoadText(ids::AdapterField), this), 1, 0);
    grid->addWidget(m_adapter, 1, 1, 1, 3);
    grid->addWidget(new QLabel(LoadText(ids::IpField), this), 2, 0);
    grid->addWidget(m_address, 2, 1, 1, 3);
    grid->addWidget(new QLabel(LoadText(ids::MaskField), this), 3, 0);
    grid->addWidget(m_mask, 3, 1, 1, 3);
    grid->addWidget(new QLabel(LoadText(ids::GatewayField), this), 4, 0);
    grid->addWidget(m_gateway, 4, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 5, 0, 1, 4);

    // Only the user's clicks change the mode: ticking one box unticks the other silently.
    connect(m_startMode, &QCheckBox::clicked, this, [this](bool on) { onModeClicked(m_fixedMode, 1, on); });
    // The start box stands for mode 1 and the fixed box for mode 2; each lambda passes the other
    // box so that it can be unticked.
    connect(m_fixedMode, &QCheckBox::clicked, this, [this](bool on) { onModeClicked(m_startMode, 2, on); });
    connect(m_adapter, &QComboBox::currentIndexChanged, this, &CSettingIPDlg::onAdapterChosen);
    vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    // assign refers into the settings block, so the block must outlive the dialog; these handlers
    // store text even while the controls are being filled.
    connect(m_address, &QLineEdit::textChanged, this, [&assign](const QString& t) { StoreUiText(assign.startAddress, t); });
    connect(m_mask, &QLineEdit::textChanged, this, [&assign](const QString& t) { StoreUiText(assign.subnetMask, t); });
    connect(m_gateway, &QLineEdit::textChanged, this, [&assign](const QString& t) { StoreUiText(assign.gateway, t); });
    connect(m_ok, &QPushButton::clicked, this, &CSettingIPDlg::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void CSettingIPDlg::showCentred()
{
    // Filled first, so that it is sized for the adapters' names before it is placed.
    fillControls();
    // Tells showEvent that this show is already filled, so the adapters are not re-read and the
    // fields are not reloaded twice.
    m_filledForShow = true;
    adjustSize();
    // Centres the dialog on the owner's frame; without a parent, the dialog keeps whatever
    // position it has.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    show();
    // Reset after show, so any later show by other means fills the controls in showEvent.
    m_filledForShow = false;
    raise();
    activateWindow();
}

void CSettingIPDlg::showEvent(QShowEvent* event)
{
    // Shows that showCentred did not start fill the controls here, before the base class handles
    // the event.
    if (!m_filledForShow)
        fillControls();
    QDialog::showEvent(event);
}

void CSettingIPDlg::fillControls()
{
    // The adapters are re-read first, so the list reflects adapters added or removed since the
    // dialog was last shown.
    if (m_refreshAdapters)
        m_refreshAdapters();
    vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    m_filling = true;
    {
        // Signals are blocked so that clearing and refilling the list never reaches
        // onAdapterChosen, which would copy an adapter's addresses over the stored ones and save.
        const QSignalBlocker block(m_adapter);
        m_adapter->clear();
        // The box widens to an adapter's name; a name longer than kAdapterNameWidth loses its
        // middle (the maker at the start and the model at the end stay), and every name is
        // whole in its tooltip.
        const QFontMetrics metrics(m_adapter->font());
        for (const vx::discovery::AdapterEntry& entry : m_adapters.entries()) {
            const QString name = FieldToUi(vx::platform::FieldText(entry.description));
            m_adapter->addItem(metrics.elidedText(name, Qt::ElideMiddle, kAdapterNameWidth));
            m_adapter->setItemData(m_adapter->count() - 1, name, Qt::ToolTipRole);
        }
    }
    // Updates the tooltip for whatever entry the refill left selected; adding to an empty combo
    // selects its first entry.
    showAdapterTip();
    // A stored index outside the current list, such as 3 when only two adapters remain, or -1,
    // leaves the mode boxes and address fields as they were.
    if (assign.adapterIndex >= 0 && assign.adapterIndex < m_adapters.size()) {
        {
            const QSignalBlocker block(m_adapter);
            m_adapter->setCurrentIndex(assign.adapterIndex);
        }
        showAdapterTip();
        // setChecked emits no clicked, so loading the mode does not run onModeClicked.
        m_startMode->setChecked(assign.mode == 1);
        m_fixedMode->setChecked(assign.mode == 2);
        const vx::discovery::AdapterEntry& chosen = m_adapters.entries()[static_cast<size_t>(assign.adapterIndex)];
        const std::pair<char*, const char*> defaults[] = {{assign.startAddress, chosen.address},
                                                          {assign.subnetMask, chosen.mask},
                                                          {assign.gateway, chosen.gateway}};
        // Only empty settings take the adapter's values: a stored start address is kept, while a
        // blank mask gets the adapter's mask.
        for (const auto& [setting, adapterValue] : defaults)
            if (setting[0] == '\0')
                vx::platform::CopyToField(setting, vx::settings::kTextFieldSize, vx::platform::FieldText(adapterValue, 256));
        showSettingsInFields();
    }
    m_filling = false;
}

void CSettingIPDlg::showAdapterTip()
{
    // The tooltip role holds the untruncated name; with no selection the tooltip becomes empty.
    m_adapter->setToolTip(m_adapter->currentData(Qt::ToolTipRole).toString());
}

void CSettingIPDlg::showSettingsInFields()
{
    // Copied back into the settings by the fields' handlers, unchanged.
    const vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    m_address->setText(FieldToUi(vx::platform::FieldText(assign.startAddress)));
    m_mask->setText(FieldToUi(vx::platform::FieldText(assign.subnetMask)));
    m_gateway->setText(FieldToUi(vx::platform::FieldText(assign.gateway)));
}

void CSettingIPDlg::onModeClicked(QCheckBox* other, int mode, bool checked)
{
    vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    if (checked) {
        // The other box is unticked by setChecked rather than by a click, so its handler does not
        // reset the mode to 0.
        assign.mode = mode;
        other->setChecked(false);
    } else {
        // Unticking the only ticked box leaves no mode chosen, stored as 0.
        assign.mode = 0;
    }
}

void CSettingIPDlg::onAdapterChosen(int index)
{
    // The tooltip follows the selection even while the controls are being filled.
    showAdapterTip();
    // While filling, or with no selection or one beyond the adapter list, the stored settings stay
    // untouched.
    if (m_filling || index < 0 || index >= m_adapters.size())
        return;
    const vx::discovery::AdapterEntry& chosen = m_adapters.entries()[static_cast<size_t>(index)];
    vx::settings::AddressAssignSettings& assign = m_settingsFile.settings().assign;
    // All three values are overwritten with the chosen adapter's, including any the user typed
    // before.
    vx::platform::CopyToField(assign.startAddress, vx::platform::FieldText(chosen.address));
    vx::platform::CopyToField(assign.subnetMask, vx::platform::FieldText(chosen.mask));
    vx::platform::CopyToField(assign.gateway, vx::platform::FieldText(chosen.gateway));
    assign.adapterIndex = index;
    showSettingsInFields();
    // Saved at once; unlike SaveSettingsOrSay, this reports nothing to the user.
    m_settingsFile.SaveSettings();
}

void CSettingIPDlg::onOk()
{
    // The dialog hides whatever SaveSettings returns.
    m_settingsFile.SaveSettings();
    hide();
}

} // namespace vx::batch

/*
 * Builds the overlay dialog's controls, loads the stored overlay settings into them and then ties
 * each control to its field, so edits reach the settings block at once and Save only writes the
 * file. The constructor's order matters: the lists are filled before the stored choices are
 * selected in them, and the handlers are connected last, so that loading writes nothing back.
 * m_filling also guards the handlers against writes while showSettings sets the controls.
 */
#include "batch/ui/COSDSetDlg.h"

#include "batch/SettingTexts.h"
#include "config/SectionDocuments.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <span>

namespace vx::batch {
namespace {

using vx::res::LoadText;

// An entry's position is the stored value: index 0 is disabled and 1 enabled, which
// onDisplayChosen relies on.
constexpr uint32_t kDisplay[] = {ids::OsdDisabled, ids::OsdEnabled};
// One list serves both the time and the title position combos, so both fields use the same index
// values.
constexpr uint32_t kPositions[] = {ids::OsdPositionHidden, ids::OsdPositionTopLeft, ids::OsdPositionTopRight,
                                   ids::OsdPositionBottomLeft, ids::OsdPositionBottomRight};
constexpr uint32_t kExtraInfo[] = {ids::OsdExtraNone, ids::OsdExtraResolution, ids::OsdExtraBitRate,
                                   ids::OsdExtraBoth};

// Adds one entry per string id in order, so each entry's index equals its position in the array.
void AddTexts(QComboBox* combo, std::span<const uint32_t> texts)
{
    for (const uint32_t id : texts)
        combo->addItem(LoadText(id));
}

} // namespace

COSDSetDlg::COSDSetDlg(vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_settingsFile(settingsFile)
    , m_prompts(prompts)
    , m_apply(new QCheckBox(LoadText(ids::OsdApply), this))
    , m_display(new QComboBox(this))
    , m_extraInfo(new QComboBox(this))
    , m_timePosition(new QComboBox(this))
    , m_timeFormat(new QComboBox(this))
    , m_weekday(new QCheckBox(LoadText(ids::OsdShowWeekday), this))
    , m_titlePosition(new QComboBox(this))
    , m_title(new QLineEdit(this))
    , m_save(new QPushButton(LoadText(ids::Save), this))
{
    setWindowTitle(LoadText(ids::OsdDialogTitle));
    auto* grid = new QGridLayout(this);
    // Row 0 holds the apply box across both columns; the four captioned combos then take rows 1 to
    // 4.
    grid->addWidget(m_apply, 0, 0, 1, 2);
    const std::pair<uint32_t, QComboBox*> rows[] = {{ids::OsdDisplay, m_display},
                                                     {ids::OsdExtraInfo, m_extraInfo},
                                                     {ids::OsdTimePosition, m_timePosition},
                                                     {ids::OsdTimeFormat, m_timeFormat}};
    int row = 1;
    for (const auto& [caption, combo] : rows) {
        grid->addWidget(new QLabel(LoadText(caption), this), row, 0);
        grid->addWidget(combo, row++, 1);
    }
    grid->addWidget(m_weekday, row++, 1);
    grid->addWidget(new QLabel(LoadText(ids::OsdTitlePosition), this), row, 0);
    grid->addWidget(m_titlePosition, row++, 1);
    grid->addWidget(new QLabel(LoadText(ids::OsdTitleText), this), row++, 0, 1, 2);
    grid->addWidget(m_title, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Sized to about 36 average characters of the edit's font, so a long title stays visible.
    m_title->setMinimumWidth(m_title->fontMetrics().averageCharWidth() * 36);

    // Lists first, then the stored choices, then the handlers: connecting earlier would write the
    // loaded values straight back into the settings.
    fillEntries();
    showSettings();
    connectFields();
    connect(m_save, &QPushButton::clicked, this, &COSDSetDlg::onSave);
}

void COSDSetDlg::fillEntries()
{
    AddTexts(m_display, kDisplay);
    AddTexts(m_extraInfo, kExtraInfo);
    AddTexts(m_timePosition, kPositions);
    for (const char* format : vx::config::OverlayTimeFormats())
        m_timeFormat->addItem(QString::fromLatin1(format));
    AddTexts(m_titlePosition, kPositions);
    // These first entries and the ticked weekday box are defaults that showSettings then
    // overwrites from the stored settings.
    for (QComboBox* combo : {m_display, m_extraInfo, m_timePosition, m_timeFormat, m_titlePosition})
        combo->setCurrentIndex(0);
    m_weekday->setChecked(true);
}

// A stored choice outside a list leaves that list without a selection (and the field as it is).
void COSDSetDlg::showSettings()
{
    const vx::settings::OverlaySettings& overlay = m_settingsFile.settings().overlay;
    // In the constructor the handlers are not yet connected, so the flag matters only if the
    // controls are reloaded after connectFields.
    m_filling = true;
    m_apply->setChecked(overlay.apply == 1);
    // Each stored number is used as the list index: timePosition 2, for example, selects the
    // top-right entry.
    const std::pair<QComboBox*, int> choices[] = {{m_display, overlay.Enable},
                                                  {m_extraInfo, overlay.Transparency},
                                                  {m_timePosition, overlay.timePosition},
                                                  {m_timeFormat, overlay.timeFormat},
                                                  {m_titlePosition, overlay.titlePosition}};
    for (const auto& [combo, value] : choices)
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    m_weekday->setChecked(overlay.WeekDisplayEn != 0);
    m_title->setText(FieldToUi(vx::platform::FieldText(overlay.Title)));
    m_filling = false;
}

void COSDSetDlg::connectFields()
{
    // The lambdas keep a reference into the settings block, so the block must outlive the dialog.
    vx::settings::OverlaySettings& overlay = m_settingsFile.settings().overlay;
    connect(m_apply, &QCheckBox::toggled, this, [this, &overlay](bool on) {
        if (!m_filling)
            overlay.apply = on ? 1 : 0;
    });
    connect(m_weekday, &QCheckBox::toggled, this, [this, &overlay](bool on) {
        if (!m_filling)
            overlay.WeekDisplayEn = on ? 1 : 0;
    });
    // Pointers to the int32_t fields let one lambda per combo write its index straight into the
    // matching field.
    const std::pair<QComboBox*, int32_t*> choices[] = {{m_display, &overlay.Enable},
                                                       {m_extraInfo, &overlay.Transparency},
                                                       {m_timePosition, &overlay.timePosition},
                                                       {m_timeFormat, &overlay.timeFormat},
                                                       {m_titlePosition, &overlay.titlePosition}};
    for (const auto& [combo, field] : choices)
        connect(combo, &QComboBox::currentIndexChanged, this, [this, field](int index) {
            // A combo reports -1 when it loses its selection; the field then keeps its previous
            // value.
            if (!m_filling && index >= 0)
                *field = index;
        });
    // Connected after the generic writers, so Enable is already stored when the other controls are
    // enabled or disabled.
    connect(m_display, &QComboBox::currentIndexChanged, this, &COSDSetDlg::onDisplayChosen);
    // Every keystroke re-stores the whole title, cut to the Title field's size on a whole
    // character.
    connect(m_title, &QLineEdit::textChanged, this, [this, &overlay](const QString& text) {
        if (!m_filling)
            StoreUiText(overlay.Title, text);
    });
}

void COSDSetDlg::onDisplayChosen(int index)
{
    if (m_filling || index < 0)
        return;
    // Only index 1 turns the controls on and index 0 turns them off; the apply box, the display
    // combo and Save stay usable either way.
    const bool enabled = index == 1;
    for (QWidget* control : std::initializer_list<QWidget*>{m_extraInfo, m_timePosition, m_timeFormat, m_titlePosition,
                                                            m_weekday, m_title})
        control->setEnabled(enabled);
}

void COSDSetDlg::onSave()
{
    // The dialog closes whether or not the save succeeded; a failure is only reported, and the
    // edits stay in the settings block.
    SaveSettingsOrSay(m_settingsFile, m_prompts);
    accept();
}

} // namespace vx::batch

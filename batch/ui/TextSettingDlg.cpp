/*
 * Builds the shared one-field dialog and runs its save path. The edit starts from the stored field
 * converted for display. Saving asks the subclass for an accepted text before it writes the field
 * and the settings file.
 */
#include "batch/ui/TextSettingDlg.h"

#include "batch/SettingTexts.h"
#include "platform/CodePage.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vx::batch {

using vx::res::LoadText;

TextSettingDlg::TextSettingDlg(vx::settings::SettingsFile& settingsFile, vx::platform::UserPrompts& prompts,
                               char* field, size_t fieldSize, const Captions& captions, int maxLength,
                               QWidget* parent)
    : QDialog(parent)
    , m_settingsFile(settingsFile)
    , m_prompts(prompts)
    , m_field(field)
    , m_fieldSize(fieldSize)
    , m_edit(new QLineEdit(this))
    , m_save(new QPushButton(LoadText(ids::Save), this))
{
    setWindowTitle(LoadText(captions.title));
    m_edit->setMaxLength(maxLength);
    // Room for the maximum length plus eight average characters: a limit of 4 gives the width of
    // 12.
    m_edit->setMinimumWidth(m_edit->fontMetrics().averageCharWidth() * (maxLength + 8));
    m_edit->setText(FieldToUi(vx::platform::FieldText(field, fieldSize)));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadText(captions.label), this), 0, 0);
    grid->addWidget(m_edit, 0, 1);
    // A unit id of 0 means no unit label, which leaves the grid two columns wide.
    if (captions.unit != 0)
        grid->addWidget(new QLabel(LoadText(captions.unit), this), 0, 2);
    // The button spans every column counted so far, so it sits right-aligned under the whole row.
    grid->addWidget(m_save, 1, 0, 1, grid->columnCount(), Qt::AlignRight);
    connect(m_save, &QPushButton::clicked, this, &TextSettingDlg::onSave);
}

void TextSettingDlg::onSave()
{
    const std::optional<QString> text = acceptedText(m_edit->text());
    // A refused text returns here, leaving the field, the file and the dialog as they were.
    if (!text)
        return;
    StoreUiText(m_field, m_fieldSize, *text);
    SaveSettingsOrSay(m_settingsFile, m_prompts);
    accept();
}

} // namespace vx::batch

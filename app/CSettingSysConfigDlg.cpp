/*
 * Edits the language and the search time in a dialog that lives as long as its parent. showCentred
 * reloads both controls from the running IniSettings each time it opens, so edits that were never
 * saved are dropped. Typed text is filtered as it is edited. Save hands the raw text and the combo
 * index to core::SaveSysConfig, which returns the text to show back, the message to display and
 * whether the dialog may hide.
 */
#include "app/CSettingSysConfigDlg.h"

#include "core/SysConfigRules.h"
#include "platform/UserPrompts.h"
#include "resources/StringIds.h"
#include "resources/StringTables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vx::app {

using res::LoadText;

CSettingSysConfigDlg::CSettingSysConfigDlg(core::IniSettings& settings, std::string directory,
                                           platform::UserPrompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_directory(std::move(directory))
    , m_prompts(prompts)
    , m_language(new QComboBox(this))
    , m_searchTime(new QLineEdit(this))
{
    setWindowTitle(LoadText(ids::SysConfigTitle));
    m_language->addItem(LoadText(ids::LanguageChinese));
    m_language->addItem(LoadText(ids::LanguageEnglish));
    // The object names are the header's LanguageComboId and SearchTimeEditId written as text.
    m_language->setObjectName(QStringLiteral("1425"));
    m_searchTime->setObjectName(QStringLiteral("1210"));
    // A number box, as the Windows edit style allows digits only.
    m_searchTime->setValidator(new QIntValidator(0, 999999, m_searchTime));

    auto* save = new QPushButton(LoadText(ids::Save), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadText(ids::SysConfigLanguage), this), 0, 0);
    grid->addWidget(m_language, 0, 1);
    grid->addWidget(new QLabel(LoadText(ids::SysConfigRestartNote), this), 0, 2);
    grid->addWidget(new QLabel(LoadText(ids::SysConfigSearchTime), this), 1, 0);
    grid->addWidget(m_searchTime, 1, 1);
    grid->addWidget(new QLabel(LoadText(ids::SysConfigSearchRange), this), 1, 2);
    grid->addWidget(save, 2, 1);

    connect(m_searchTime, &QLineEdit::textEdited, this, &CSettingSysConfigDlg::onSearchTimeEdited);
    connect(save, &QPushButton::clicked, this, &CSettingSysConfigDlg::onSave);
}

void CSettingSysConfigDlg::showCentred()
{
    // Any stored language other than 1 shows as item 0, the Chinese entry.
    m_language->setCurrentIndex(m_settings.language() == 1 ? 1 : 0);
    m_searchTime->setText(QString::number(m_settings.searchTime()));
    adjustSize();
    // The dialog is centred over the owner's frame; without a parent it stays where the window
    // manager puts it.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    show();
    raise();
}

void CSettingSysConfigDlg::onSearchTimeEdited(const QString& text)
{
    const QString filtered = core::FilterSearchTimeText(text);
    // The text is only rewritten when filtering changed it. setText does not emit textEdited, so
    // this cannot recurse.
    if (filtered != text)
        m_searchTime->setText(filtered);
}

void CSettingSysConfigDlg::onSave()
{
    const core::SysConfigSaveOutcome outcome =
        core::SaveSysConfig(m_searchTime->text(), m_language->currentIndex(), m_directory, m_settings);
    // The box takes the outcome's text whether or not the save was accepted. The dialog hides only
    // on acceptance, so a refused value stays open for correction.
    m_searchTime->setText(outcome.editText);
    m_prompts.showMessage(LoadText(outcome.messageId), LoadText(ids::AppTitle));
    if (outcome.accepted)
        hide();
}

} // namespace vx::app
